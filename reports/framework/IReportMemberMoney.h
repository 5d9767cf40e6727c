#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QDateTime>

namespace quellix {

// The card deposits and withdrawals the revenue reports add to the sale
// bills, and the business-day window they are read over. The member module
// answers them; start-up hands it to the report modules.
class IReportMemberMoney
{
public:
    virtual ~IReportMemberMoney() = default;

    // The window from the start of the business day of `begin` to the end of
    // the business day of `end`; false when the workday has no begin time
    // (calendar days then).
    virtual bool BusinessDayWindow(const QDate &begin, const QDate &end, QDateTime &start, QDateTime &finish) = 0;
    // Deposit bills with dtmCreateTime, vhrCode, vhrMemberName,
    // vhrMemberCardNO, 现金收入, 优惠券, 银行卡, 会员挂账, 免单, 充值金额,
    // 实收金额, vhrCreateMan; an operator id above 0 keeps only his.
    virtual SheetRows SaveMoneyBills(const QDateTime &start, const QDateTime &finish, int operatorId) = 0;
    // Per day (日期 "yyyy-MM-dd"): 现金收入, 优惠券, 银行卡, 会员挂账, 免单, 充值金额, 实收金额.
    virtual SheetRows SaveMoneyDays(const QDateTime &start, const QDateTime &finish, int operatorId) = 0;
    // Withdrawals with dtmTime, vhrBillCode, vhrMemberName, vhrCardNO,
    // decMoney, vhrCreateMan.
    virtual SheetRows Withdrawals(const QDateTime &start, const QDateTime &finish, int operatorId) = 0;
    // Per day (日期): 取款金额.
    virtual SheetRows WithdrawalDays(const QDateTime &start, const QDateTime &finish, int operatorId) = 0;
};

} // namespace quellix
