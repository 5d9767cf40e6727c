#include "SaleUnionBills.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QUuid>

namespace quellix {

namespace {

QList<SaleUnionBills::Bill> billsOf(QSqlQuery &q)
{
    QList<SaleUnionBills::Bill> bills;
    while (q.next()) {
        SaleUnionBills::Bill b;
        b.id = q.value(0).toInt();
        b.billCode = q.value(1).toString();
        b.addCode = q.value(2).toString();
        b.createTime = QDateTime::fromString(q.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        bills.append(b);
    }
    return bills;
}

} // namespace

SaleUnionBills::SaleUnionBills(DbConnection &db, ISaleHost &host, const BusinessDayRule &dayRule)
    : m_db(db), m_host(host), m_dayRule(dayRule)
{
}

QString SaleUnionBills::GuestKindName(int guestKind)
{
    return guestKind == 2 ? QStringLiteral("散客男") : QStringLiteral("散客女");
}

QList<SaleUnionBills::Bill> SaleUnionBills::Children(int parentId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrBillCode, vhrAddCode, dtmCreateTime from Sale_Bill "
                                            "where intParentBillID=? order by intID"),
                             {parentId});
    return billsOf(q);
}

QList<SaleUnionBills::Bill> SaleUnionBills::Candidates(int parentId, bool lastDayOnly)
{
    QString sql = QStringLiteral("select b.intID, b.vhrBillCode, b.vhrAddCode, b.dtmCreateTime from Sale_Bill b "
                                 "where b.dtmAccountTime is null and ifnull(b.intBackOut,0)=0 "
                                 "and ifnull(b.intParentBillID,0)=0 and b.intID<>? "
                                 "and not exists (select 1 from Sale_Bill c where c.intParentBillID=b.intID)");
    QVariantList values{parentId};
    if (lastDayOnly) {
        sql += QStringLiteral(" and b.dtmCreateTime>?");
        values.append(m_host.Now().addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    sql += QStringLiteral(" order by b.intID desc");
    QSqlQuery q = m_db.query(sql, values);
    return billsOf(q);
}

SaleUnionBills::Bill SaleUnionBills::CreateEmptyBill(int guestKind, const QString &billCode, const QString &addCode,
                                                     const QString &fillMan, int fillManId, const CodeProvider &codes)
{
    const int kind = guestKind == 2 ? 2 : 1;
    const QDateTime now = m_host.Now();
    Bill bill;
    bill.billCode = billCode;
    bill.addCode = addCode;
    bill.createTime = now;
    DbTransaction tx(m_db);
    const bool taken = billCode.trimmed().isEmpty()
        || m_db.scalar(QStringLiteral("select count(*) from Sale_Bill where vhrBillCode=?"), {billCode}).toInt() > 0;
    if (taken && codes) {
        QString freshAdd;
        codes(bill.billCode, freshAdd);
        if (bill.addCode.trimmed().isEmpty())
            bill.addCode = freshAdd;
    }
    // The bill belongs to the business day of its opening, like every bill
    // the cashier opens, not to the calendar day.
    const QDate fillDate = m_dayRule.GetBusinessDate(now);
    m_db.exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmCreateTime, dtmFillDate, intBuyerType, "
                             "intBuyerSex, vhrBuyerName, vhrBuyerCode, intBuyerID, intFillManID, vhrFillMan, uGUID, "
                             "intIsAccount, intBackOut, intInStati, decGainMoneyRote) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, 1, 1)"),
              {bill.billCode, bill.addCode, now, QDateTime(fillDate, QTime(0, 0)), kind, kind, GuestKindName(kind),
               QString::number(kind), fillManId, fillMan, QUuid::createUuid().toString(QUuid::WithBraces).toUpper()});
    bill.id = int(m_db.lastInsertId());
    tx.commit();
    return bill;
}

bool SaleUnionBills::SaveUnionSet(int parentId, const QList<int> &before, const QList<int> &after)
{
    int changed = 0;
    DbTransaction tx(m_db);
    for (int id : after) {
        if (before.contains(id) || id == parentId)
            continue;
        // A bill that became a parent elsewhere meanwhile stays unmerged.
        changed += m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=? and not exists "
                                            "(select 1 from Sale_Bill c where c.intParentBillID=Sale_Bill.intID)"),
                             {parentId, id});
    }
    for (int id : before) {
        if (after.contains(id))
            continue;
        changed += m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=null where intID=? and intParentBillID=?"),
                             {id, parentId});
    }
    tx.commit();
    return changed > 0;
}

void SaleUnionBills::DeleteBills(const QList<int> &ids)
{
    DbTransaction tx(m_db);
    for (int id : ids) {
        m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleBillID=?"), {id});
        m_db.exec(QStringLiteral("delete from Sale_BillEntry where intBillID=?"), {id});
        m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=null where intParentBillID=?"), {id});
        m_db.exec(QStringLiteral("delete from Sale_Bill where intID=?"), {id});
    }
    tx.commit();
}

} // namespace quellix
