#pragma once

#include <QDate>

namespace quellix {

// The totals of other folders that the daily business figures and the
// business status sheet take, over the days from `first` to `last` (both
// included; a day is first = last): the members' deposits, withdrawals and
// credit repayments, the shop's income and expense bills and the stock's
// customer returns. Implemented at start-up over those folders' data
// modules; called on the GUI thread.
class IBusinessDaySources
{
public:
    struct MemberTotals
    {
        double paid = 0, cash = 0, bankCard = 0, memberCredit = 0, free = 0, coupon = 0;
        double withdrawals = 0, serviceCharges = 0, presentMoney = 0, presentPoints = 0;
    };

    virtual ~IBusinessDaySources() = default;

    virtual MemberTotals MemberMoneyTotals(const QDate &first, const QDate &last) = 0;
    virtual void CreditRepaymentTotals(const QDate &first, const QDate &last, double &cash, double &bankCard, double &free) = 0;
    virtual void IncomeExpenseTotals(const QDate &first, const QDate &last, double &expense, double &income) = 0;
    // The money of the audited customer-return stock bills.
    virtual double CustomerReturnTotal(const QDate &first, const QDate &last) = 0;
};

} // namespace quellix
