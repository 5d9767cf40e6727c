#pragma once

#include "SaleLineGains.h"
#include "TurnoverGainCalc.h"

#include <QDateTime>

#include <vector>

namespace quellix {

class IDaoCommon;

// Every commission figure of the program: a sale line's commission and
// performance per serving employee, an employee's turnover commission of a
// period and the month's commission per category with its priced lines.
// The cashier, the bill audit, the card screens' split, the commission and
// turnover sheets and the wage sheet all ask this one calculator, so a line
// is never priced two ways.
class ICommissionCalc
{
public:
    virtual ~ICommissionCalc() = default;

    // ---- a sale line -----------------------------------------------------------------
    // Commission and base of every employee of one line by the item's
    // calculation mode (0 or less: the shop's settings); all 0 when the mode
    // is missing or computes nothing.
    virtual std::vector<SaleLineGains::Gain> LineGains(int modeId, const SaleLineGains::Line &line,
                                                       const std::vector<SaleLineGains::Employee> &employees) = 0;
    // The performance of each employee of a card operation's line.
    virtual std::vector<double> LineTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                                   const std::vector<SaleLineGains::TurnoverEmployee> &employees) = 0;

    // ---- an employee's turnover commission -------------------------------------------
    // How one employee's period is grouped and which part of it is asked for.
    struct TurnoverGainQuery
    {
        int calcMode = 1; // 1 compatibility, 2 all lines, 3 services and products, 4 per category
        int employeeId = 0;
        QDateTime start;
        QDateTime end;
        bool perCategory = false;
        bool splitByDesignation = false;
        bool splitByBillKind = false;
        bool distTurnoverMode = false;
        int itemKind = 0;
        int turnoverCate = 0;
        int specifySelector = 0;  // 0 any, 1 walk-in, 2 designated
        int billKindSelector = 0; // 0 any, 1, 2
        bool progressive = false; // band by band
        bool includeCardTurnover = false;
    };
    struct TurnoverGainFigures
    {
        int clientCount = 0;
        double turnover = 0;
        double gain = 0;        // by money bands
        double gainByCount = 0; // by customer-count bands
    };
    virtual TurnoverGainFigures EmployeeTurnoverGain(const TurnoverGainQuery &query) = 0;

    // ---- the month per category ------------------------------------------------------
    // On the calculator's own data access object: the caller's thread must
    // be the one that uses it.
    virtual TurnoverGainCalc::Result MonthTurnoverGain(int employeeId, const QDateTime &start, const QDateTime &end,
                                                       const TurnoverGainCalc::Options &options,
                                                       const TurnoverGainCalc::Progress &progress = {}) = 0;
    // The same for a worker: on a connection of the calling thread, read
    // through `common`, never on the one the window's thread is using.
    virtual TurnoverGainCalc::Result MonthTurnoverGainOnOwnConnection(IDaoCommon &common, int employeeId,
                                                                      const QDateTime &start, const QDateTime &end,
                                                                      const TurnoverGainCalc::Options &options,
                                                                      const TurnoverGainCalc::Progress &progress = {})
        = 0;
};

} // namespace quellix
