/*
 * Reads the voided sale bills and the voided deposit bills into a table the caller owns, by one
 * query for each kind. The history row is left-joined by kind and bill id, so a voided bill
 * without one still gives a row. Nothing is written to the database.
 */
#include "BillRevokeHistory.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

BillRevokeHistory::BillRevokeHistory(DbConnection &db) : m_db(db) {}

void BillRevokeHistory::LoadSaleBills(MemTable &rows)
{
    // Kind 1 in the history is a sale bill. Without a history row the void time stays null, while
    // the operator falls back to the bill's own vhrBackOutMan.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select b.vhrBillCode as \"账单号\", b.vhrBuyerCardCode as \"会员卡号\", b.vhrBuyerName as \"会员姓名\", "
        "b.dtmAccountTime as \"结算时间\", b.dtmFillDate as \"单日期\", b.vhrAddCode as \"附加号\", "
        "h.dtmRevokeTime as \"作废时间\", coalesce(u.vhrName, b.vhrBackOutMan) as \"作废操作员\", "
        "b.dtmCreateTime as \"开单时间\" "
        "from Sale_Bill b left join sys_BillRevokeHistory h on h.intCate=1 and h.intBillID=b.intID "
        "left join BasicData_SysUser u on u.intID=h.intSYSUserID "
        "where ifnull(b.intBackOut,0)<>0 order by h.intID is null, h.intID desc, b.intID desc"));
    rows.fillFromQuery(q, true);
}

void BillRevokeHistory::LoadDepositBills(MemTable &rows)
{
    // Kind 2 is a deposit bill. Here both the time and the operator have a fallback. The test for
    // null sorts as 0 or 1, which puts bills with history first.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select s.vhrCode as \"单号\", s.vhrCardNo as \"会员卡号\", m.vhrName as \"会员姓名\", "
        "s.dtmCreateTime as \"开单时间\", s.dtmBillDate as \"单日期\", "
        "coalesce(h.dtmRevokeTime, s.dtmDeposeTime) as \"作废时间\", "
        "coalesce(u.vhrName, d.vhrName) as \"作废操作员\" "
        "from SaveMoneyBill_Backout s left join sys_BillRevokeHistory h on h.intCate=2 and h.intBillID=s.intID "
        "left join BasicData_SysUser u on u.intID=h.intSYSUserID "
        "left join BasicData_SysUser d on d.intID=s.intDeposePersID "
        "left join Member_Info m on m.intID=s.intMemberID "
        "order by h.intID is null, h.intID desc, s.intID desc"));
    rows.fillFromQuery(q, true);
}

} // namespace quellix
