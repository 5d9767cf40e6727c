/*
 * Merges open sale bills under one parent bill so that they can be settled together, with the link
 * held in intParentBillID of the child's row. Candidates offers bills that could join a parent,
 * Children reads the present members, and SaveUnionSet writes the difference between the old and
 * new membership. SaveUnionSet guards its writes twice: journal claims come first, then a state
 * check inside the database transaction. Creating an empty bill and deleting bills each run in a
 * transaction of their own.
 */
#include "SaleUnionBills.h"

#include "SaleSettleJournal.h"
#include "SaleSettleTexts.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QUuid>

namespace quellix {

namespace {

// Reads columns by position, so each select passed here must return id, bill code, add code and
// creation time in that order. A time in another layout becomes an invalid QDateTime, and the bill
// is still listed.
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
    // Only 2 gives the first name; any other value falls to the second, the same split
    // CreateEmptyBill makes for the stored kind.
    return guestKind == 2 ? QStringLiteral("散客男") : QStringLiteral("散客女");
}

QList<SaleUnionBills::Bill> SaleUnionBills::Children(int parentId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrBillCode, vhrAddCode, dtmCreateTime from Sale_Bill "
                                            "where intParentBillID=? order by intID"),
                             {parentId});
    return billsOf(q);
}

// Lists unsettled, unvoided bills that are neither a child nor a parent, newest id first. Leaving
// out parents keeps a union one level deep, and SaveUnionSet repeats that test when it writes.
QList<SaleUnionBills::Bill> SaleUnionBills::Candidates(int parentId, bool lastDayOnly)
{
    QString sql = QStringLiteral("select b.intID, b.vhrBillCode, b.vhrAddCode, b.dtmCreateTime from Sale_Bill b "
                                 "where b.dtmAccountTime is null and ifnull(b.intBackOut,0)=0 "
                                 "and ifnull(b.intParentBillID,0)=0 and b.intID<>? "
                                 "and not exists (select 1 from Sale_Bill c where c.intParentBillID=b.intID)");
    QVariantList values{parentId};
    if (lastDayOnly) {
        sql += QStringLiteral(" and b.dtmCreateTime>?");
        // The cut-off is one day back from the current time, not midnight: at 09:00 on Tuesday it
        // is 09:00 on Monday. Its value must follow parentId, since the placeholders are filled in
        // order.
        values.append(m_host.Now().addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    sql += QStringLiteral(" order by b.intID desc");
    QSqlQuery q = m_db.query(sql, values);
    return billsOf(q);
}

SaleUnionBills::Bill SaleUnionBills::CreateEmptyBill(int guestKind, const QString &billCode, const QString &addCode,
                                                     const QString &fillMan, int fillManId, const CodeProvider &codes)
{
    // Folds every kind but 2 into 1, so a 0 or a 5 is stored as 1 and the name, buyer code and sex
    // in the row agree.
    const int kind = guestKind == 2 ? 2 : 1;
    const QDateTime now = m_host.Now();
    Bill bill;
    bill.billCode = billCode;
    bill.addCode = addCode;
    bill.createTime = now;
    DbTransaction tx(m_db);
    // A blank code counts as taken without asking the database. The check shares the insert's
    // transaction.
    const bool taken = billCode.trimmed().isEmpty()
        || m_db.scalar(QStringLiteral("select count(*) from Sale_Bill where vhrBillCode=?"), {billCode}).toInt() > 0;
    // The provider replaces the bill code, but its add code is used only when the caller gave a
    // blank one. With code A1 taken and add code 7, the bill gets a new code and keeps 7.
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
    // Read straight after the insert, before another insert on this connection can change the last
    // id.
    bill.id = int(m_db.lastInsertId());
    tx.commit();
    return bill;
}

// Returns true only if at least one row was changed. With parent 10, before {11, 12} and after
// {12, 13}, bill 13 joins, 11 leaves and 12 is not touched; 10, 13 and 11 are claimed.
bool SaleUnionBills::SaveUnionSet(int parentId, const QList<int> &before, const QList<int> &after)
{
    QList<int> joined, left;
    for (int id : after)
        if (!before.contains(id) && id != parentId && !joined.contains(id))
            joined << id;
    for (int id : before)
        if (!after.contains(id) && !left.contains(id))
            left << id;
    if (joined.isEmpty() && left.isEmpty())
        return false;
    // Every bill the merge changes, the parent too, is claimed in the
    // settlement journal the way a settle or a void claims it: while the
    // merge is written none of them is settled or voided, and one that is
    // being settled or voided now refuses the merge.
    SaleSettleJournal journal(m_db.settings().databaseFile);
    QList<qint64> claims;
    // Declared before the transaction, so it runs after the transaction object is gone, on a
    // return as well as on a throw. The claims therefore cover the whole write.
    const auto release = qScopeGuard([&] {
        for (const qint64 run : std::as_const(claims)) {
            try {
                journal.drop(run);
            } catch (...) {
                // A claim left behind is dropped by the next start's repair.
            }
        }
    });
    QList<int> bills{parentId};
    bills << joined << left;
    for (const int id : std::as_const(bills)) {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrBillCode, uGUID, dtmFillDate from Sale_Bill where intID=?"), {id});
        // An id without a row gets no claim, and the later updates match nothing for it.
        if (!q.next())
            continue;
        const QString code = q.value(0).toString();
        const qint64 run = journal.open(SaleSettleJournal::Merge, id, code, q.value(1).toString(),
                                        QDate::fromString(q.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd")),
                                        m_host.UserName(), m_host.Now());
        // Zero means the claim was not granted. The open runs are searched only to choose between
        // the voiding and the settling message; the throw then releases the claims already
        // collected.
        if (run == 0) {
            bool voiding = false;
            for (const SaleSettleJournal::Run &r : journal.openRuns())
                voiding = voiding || (r.billId == id && r.kind == SaleSettleJournal::Void);
            throw Exception(QStringLiteral("账单【%1】").arg(code)
                            + (voiding ? settletext::voidingElsewhere() : settletext::settlingElsewhere()));
        }
        claims << run;
    }
    int changed = 0;
    DbTransaction tx(m_db);
    // Checked in the transaction that writes the merge: a settled parent
    // has paid for its children already, a settled child would be paid
    // twice, and a voided bill takes no part.
    const auto refuseUnlessOpen = [&](int id) {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrBillCode, ifnull(intIsAccount,0), ifnull(intBackOut,0),"
                                                " dtmAccountTime is not null from Sale_Bill where intID=?"),
                                 {id});
        if (!q.next())
            return;
        const QString code = QStringLiteral("账单【%1】").arg(q.value(0).toString());
        // Either the account flag or an account time is enough to count as settled.
        if (q.value(1).toInt() != 0 || q.value(3).toBool())
            throw Exception(code + settletext::alreadySettled());
        if (q.value(2).toInt() != 0)
            throw Exception(code + QStringLiteral("单据已作废."));
    };
    refuseUnlessOpen(parentId);
    for (int id : std::as_const(joined)) {
        refuseUnlessOpen(id);
        // A bill that became a parent elsewhere meanwhile stays unmerged.
        changed += m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=? and not exists "
                                            "(select 1 from Sale_Bill c where c.intParentBillID=Sale_Bill.intID)"),
                             {parentId, id});
    }
    for (int id : std::as_const(left)) {
        // Matching the parent as well leaves alone a bill that has meanwhile moved to another
        // parent.
        changed += m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=null where intID=? and intParentBillID=?"),
                             {id, parentId});
    }
    tx.commit();
    return changed > 0;
}

// Removes the bills with their entries in one transaction, so an error partway does not reach the
// commit. Children of a deleted bill are kept and become standalone bills again.
void SaleUnionBills::DeleteBills(const QList<int> &ids)
{
    DbTransaction tx(m_db);
    for (int id : ids) {
        m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleBillID=?"), {id});
        m_db.exec(QStringLiteral("delete from Sale_BillEntry where intBillID=?"), {id});
        // Detached before the parent row goes, so no child is left pointing at an id that no
        // longer exists.
        m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=null where intParentBillID=?"), {id});
        m_db.exec(QStringLiteral("delete from Sale_Bill where intID=?"), {id});
    }
    tx.commit();
}

} // namespace quellix
