#pragma once

#include <QDate>

namespace quellix {

// The day totals of other folders that the daily business figures take:
// the members' deposits, withdrawals and credit repayments, the shop's income
// and expense bills and the stock's customer returns. Implemented at
// start-up over those folders' data modules; called on the GUI thread.
class IBusinessDaySources
{
public:
    struct MemberTotals
    {
        double paid = 0, cash = 0, bankCard = 0, memberCredit = 0, free = 0, coupon = 0;
        double withdrawals = 0, serviceCharges = 0, presentMoney = 0, presentPoints = 0;
    };

    virtual ~IBusinessDaySources() = default;

    virtual MemberTotals MemberMoneyTotals(const QDate &day) = 0;
    virtual void CreditRepaymentTotals(const QDate &day, double &cash, double &bankCard, double &free) = 0;
    virtual void IncomeExpenseTotals(const QDate &day, double &expense, double &income) = 0;
    // The money of the day's audited customer-return stock bills.
    virtual double CustomerReturnTotal(const QDate &day) = 0;
};

} // namespace quellix
