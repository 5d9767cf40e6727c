#pragma once

#include "data_access/Tdm_DAO.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace quellix {

// The turnover-band commission: which band terms apply to an amount, the
// commission of a turnover (band by band or in one band), the split of an
// employee's month by designation, bill kind and category, and the pricing
// of an employee's lines for the detail modes. The rules and turnovers are
// rows the data access object reads and writes; the arithmetic on them is
// kept here, so the wage sheet, the commission windows and the turnover
// sheets all price a turnover the same way.
class TurnoverBandGains
{
public:
    // The band terms that apply to an amount: the walk-in pair, the
    // designated ("A") pair and the cost rate.
    struct BandGainParams
    {
        double gainRate = 0;
        double gainValue = 0;
        double gainRateA = 0;
        double gainValueA = 0;
        double costRate = 0;
    };
    using TurnoverGainLine = Tdm_DAO::TurnoverGainLine;

    explicit TurnoverBandGains(Tdm_DAO &rows);
    TurnoverBandGains(const TurnoverBandGains &) = delete;
    TurnoverBandGains &operator=(const TurnoverBandGains &) = delete;

    // The band terms that apply to `amount`; 0 for every term not found.
    BandGainParams GetBandGainParams(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                     int billKind, int turnoverMode, double amount);
    // The first row of each candidate whose band holds the amount, merged.
    static BandGainParams BandParamsAt(const std::vector<Tdm_DAO::BandCandidate> &candidates, double amount);
    // The commission of a turnover, band by band or the whole amount in one
    // band; one parameter-string line per band used goes to `details`.
    double CalcBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate, int billKind,
                        double turnover, bool designated, bool bandByBand, QStringList *details = nullptr);

    // The lines in calculation order, priced for modes 2-4 (mode 1 leaves
    // them unpriced); nothing is written.
    std::vector<TurnoverGainLine> PriceTurnoverGainLines(int calcMode, bool running, int employeeId,
                                                         const QDateTime &start, const QDateTime &end, bool distSpecify,
                                                         bool distBillKind, bool distTurnoverMode,
                                                         bool includeCardOperates);
    // Prices the lines and keeps them as this connection's details.
    void CalcTurnoverGainDetails(int calcMode, bool running, int employeeId, const QDateTime &start,
                                 const QDateTime &end, bool perCategory, bool distSpecify, bool distBillKind,
                                 bool distTurnoverMode, bool includeCardOperates);

    // Turnover commission of an employee for a period.
    void GetEmployeeTurnoverGain(int calcMode, int employeeId, const QDateTime &start, const QDateTime &end,
                                 bool perCategory, bool splitByDesignation, bool splitByBillKind,
                                 bool distTurnoverMode, int itemKind, int turnoverCate, int specifySelector,
                                 int billKindSelector, bool progressive, bool includeCardTurnover, int &clientCount,
                                 double &turnover, double &gain, double &gainByCount);
    void GetEmployeeTurnoverGainByBands(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                        int specifyStatus, bool progressive, bool includeCardTurnover,
                                        const QDateTime &start, const QDateTime &end, int billKind,
                                        int &clientCount, double &turnover, double &guestGain, double &gain,
                                        QStringList *details = nullptr);
    void CalcSplitTurnoverGain(int employeeId, bool distTurnoverMode, const QDateTime &start, const QDateTime &end,
                               bool perCategory, bool splitByDesignation, bool splitByBillKind, int specifySelector,
                               int billKindSelector, bool progressive, bool includeCardTurnover, double &turnover,
                               double &gain);
    void CalcCategoriesTurnoverBandGain(int employeeId, bool distTurnoverMode, int specifyStatus, bool progressive,
                                        const QDateTime &start, const QDateTime &end, int billKind,
                                        bool includeCardTurnover, double &turnover, double &gain,
                                        QStringList *details = nullptr);
    void CalcKindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                  int specifyStatus, bool progressive, const QDateTime &start, const QDateTime &end,
                                  int billKind, bool includeCardTurnover, double &turnover, double &gain,
                                  QStringList *details = nullptr);

private:
    void kindTurnoverBandGain(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                              int specifyStatus, bool progressive, const QDateTime &start, const QDateTime &end,
                              int billKind, bool includeCardTurnover, bool skipZero, int &clientCount,
                              double &turnover, double &gain, QStringList *details);

    Tdm_DAO &m_rows;
};

} // namespace quellix
