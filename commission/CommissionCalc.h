#pragma once

#include "ICommissionCalc.h"

namespace quellix {

class ILineGainSettings;
class Tdm_DAO;

// The commission calculator over the shop's rows: the calculation modes and
// band rules come from the data access object, the shop's line settings from
// the cashier's module. It keeps no state of its own, so one instance serves
// the whole run.
class CommissionCalc : public ICommissionCalc
{
public:
    CommissionCalc(Tdm_DAO &dao, ILineGainSettings &shop);
    CommissionCalc(const CommissionCalc &) = delete;
    CommissionCalc &operator=(const CommissionCalc &) = delete;

    // The calculation values of mode `modeId`, or the shop's when it is 0 or
    // less; false when the mode's row is missing.
    bool GainParams(int modeId, SaleLineGains::Params &params);

    std::vector<SaleLineGains::Gain> LineGains(int modeId, const SaleLineGains::Line &line,
                                               const std::vector<SaleLineGains::Employee> &employees) override;
    std::vector<double> LineTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                           const std::vector<SaleLineGains::TurnoverEmployee> &employees) override;
    TurnoverGainFigures EmployeeTurnoverGain(const TurnoverGainQuery &query) override;
    TurnoverGainCalc::Result MonthTurnoverGain(int employeeId, const QDateTime &start, const QDateTime &end,
                                               const TurnoverGainCalc::Options &options,
                                               const TurnoverGainCalc::Progress &progress = {}) override;
    TurnoverGainCalc::Result MonthTurnoverGainOnOwnConnection(IDaoCommon &common, int employeeId,
                                                              const QDateTime &start, const QDateTime &end,
                                                              const TurnoverGainCalc::Options &options,
                                                              const TurnoverGainCalc::Progress &progress = {}) override;

private:
    Tdm_DAO &m_dao;
    ILineGainSettings &m_shop;
};

} // namespace quellix
