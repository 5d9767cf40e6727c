#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QStringList>

namespace quellix {

class Tdm_DAO;
class IMemberCreditQuery;

// The members' credit and repayments of one business day or of all days,
// as the member web service reports them.
class MemberCreditOperateTotal
{
public:
    MemberCreditOperateTotal(Tdm_DAO &dao, IMemberCreditQuery &query);
    MemberCreditOperateTotal(const MemberCreditOperateTotal &) = delete;
    MemberCreditOperateTotal &operator=(const MemberCreditOperateTotal &) = delete;

    // The days that have business, newest first ("yyyy-MM-dd").
    QStringList BusinessDays();
    // The request of a day (invalid: all days) and a kind (0 all, 1 credit,
    // 2 repayment).
    static QString Request(const QDate &day, int kind);
    // The rows (vhrCode, vhrName, dtmOPDateTime, vhrOPKey, decMoney_1,
    // decMoney_2); raises the server's cause when it refuses.
    SheetRows Fetch(const QDate &day, int kind);

private:
    Tdm_DAO &m_dao;
    IMemberCreditQuery &m_query;
};

} // namespace quellix
