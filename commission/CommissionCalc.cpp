/*
 * Turns a calculation mode number into the parameter sets of SaleLineGains and leaves the
 * arithmetic to that class, and the period figures to TurnoverBandGains and TurnoverGainCalc. A
 * positive number is looked up through the DAO; zero or less takes the shop's own settings. The
 * two line methods part ways when a mode's row is missing: LineGains gives up with default gains,
 * while LineTurnoverShares still calculates.
 */
#include "CommissionCalc.h"

#include "ILineGainSettings.h"
#include "TurnoverBandGains.h"

#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

CommissionCalc::CommissionCalc(Tdm_DAO &dao, ILineGainSettings &shop) : m_dao(dao), m_shop(shop) {}

// `p` is left as the caller passed it when the lookup fails, because the method returns before its
// first assignment.
bool CommissionCalc::GainParams(int modeId, SaleLineGains::Params &p)
{
    if (modeId <= 0) {
        p = m_shop.ShopGainParams();
        return true;
    }
    Tdm_DAO::GainCalcMode mode;
    if (!m_dao.GetGainCalcMode(modeId, mode))
        return false;
    // The mode's turnover fields are not copied here; LineTurnoverShares reads them itself.
    // CostCalcBaseMode feeds both paths, so a change to its meaning touches gains and turnover
    // shares alike.
    p.kind = mode.CalcGainCate;
    p.factorMode = mode.GainFactorMode;
    p.costBase = mode.CostCalcBaseMode;
    p.gainBase = mode.GainCalcBaseMode;
    p.fixNotMultiAmount = mode.FixGainNotMultiAmount;
    p.fixBeforeCost = mode.FixGainBeforeCost;
    p.useOperateRate = mode.UseItemOperateRate;
    p.beforeCostGainInCost = mode.BeforeCostGainInCost;
    return true;
}

std::vector<SaleLineGains::Gain> CommissionCalc::LineGains(int modeId, const SaleLineGains::Line &line,
                                                           const std::vector<SaleLineGains::Employee> &employees)
{
    SaleLineGains::Params params;
    // The fallback still holds one default gain per employee, so the result keeps the length of
    // `employees`.
    if (!GainParams(modeId, params))
        return std::vector<SaleLineGains::Gain>(employees.size());
    return SaleLineGains::Calc(params, line, employees);
}

std::vector<double> CommissionCalc::LineTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                                       const std::vector<SaleLineGains::TurnoverEmployee> &employees)
{
    SaleLineGains::TurnoverParams params;
    if (modeId >= 1) {
        // A mode whose row is gone prices by the mode's defaults, as it
        // always has: the performance of a card line is never refused.
        Tdm_DAO::GainCalcMode mode;
        m_dao.GetGainCalcMode(modeId, mode);
        params.turnoverBase = mode.TurnoverCalcBaseMode;
        params.itemCostCounts = mode.CalcTurnoverHasItemCost;
        params.costBase = mode.CostCalcBaseMode;
    } else {
        params = m_shop.ShopTurnoverParams();
    }
    return SaleLineGains::CalcTurnover(params, line, employees);
}

ICommissionCalc::TurnoverGainFigures CommissionCalc::EmployeeTurnoverGain(const TurnoverGainQuery &q)
{
    // The last four arguments are fields of `f`, filled by the call. The query's fields go in by
    // position, so a change to the order of that parameter list has to be repeated here.
    TurnoverGainFigures f;
    TurnoverBandGains(m_dao).GetEmployeeTurnoverGain(
        q.calcMode, q.employeeId, q.start, q.end, q.perCategory, q.splitByDesignation, q.splitByBillKind,
        q.distTurnoverMode, q.itemKind, q.turnoverCate, q.specifySelector, q.billKindSelector, q.progressive,
        q.includeCardTurnover, f.clientCount, f.turnover, f.gain, f.gainByCount);
    return f;
}

TurnoverGainCalc::Result CommissionCalc::MonthTurnoverGain(int employeeId, const QDateTime &start,
                                                           const QDateTime &end,
                                                           const TurnoverGainCalc::Options &options,
                                                           const TurnoverGainCalc::Progress &progress)
{
    return TurnoverGainCalc(m_dao).Calculate(employeeId, start, end, options, progress);
}

TurnoverGainCalc::Result CommissionCalc::MonthTurnoverGainOnOwnConnection(IDaoCommon &common, int employeeId,
                                                                          const QDateTime &start,
                                                                          const QDateTime &end,
                                                                          const TurnoverGainCalc::Options &options,
                                                                          const TurnoverGainCalc::Progress &progress)
{
    // Passes the connection's settings, not the connection or the DAO, so the calculation can open
    // its own.
    return TurnoverGainCalc::CalculateOnOwnConnection(m_dao.Connection().settings(), common, employeeId, start, end,
                                                      options, progress);
}

} // namespace quellix
