/*
 * Keeps the shop's income and expense bills in Expense_Bill (header) and Expense_BillEntry
 * (lines). LoadBill fills a Bill in memory, the caller edits it, and SaveBill writes it back in
 * one transaction. Auditing and voiding then act on the stored row by its id: they stamp a time
 * and a name, hand the rows to the upload queue and ask for the day's figures to be recalculated.
 * Both queues are optional pointers set after construction, and without them those steps are
 * skipped. Deleting only sets a flag, so the reading queries filter on intIsDel.
 */
#include "TDM_Expense.h"

#include "core/tools/Money.h"

#include "core/common/IBackCalcQueue.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"

#include <QUuid>

namespace quellix {

namespace {

// Used for writing and for reading back; its text is 19 characters long, which the left(19) below
// relies on.
const QString kExpenseDateText = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The business-figure group of the shop's income and expense.
constexpr int kExpenseFigureGroup = 3;

// Turns a stored date text into a QDateTime. The first 19 characters are tried as date and time,
// so a trailing fraction of a second is dropped. If that fails, the first 10 are taken as a date
// at midnight: "2024-03-05" becomes 2024-03-05 00:00:00. Null or unreadable text gives an invalid
// value, which Bill::audited() and voided() read as "not done".
QDateTime expenseDateTimeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString t = v.toString();
    QDateTime d = QDateTime::fromString(t.left(19), kExpenseDateText);
    if (!d.isValid())
        d = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return d;
}


} // namespace

// Adds the amounts without a sign for the bill type, so an expense bill has a positive total too;
// 0 without lines.
double TDM_Expense::Bill::total() const
{
    double sum = 0;
    for (const Line &l : lines)
        sum += l.decPayMoney;
    return sum;
}

TDM_Expense::TDM_Expense(DbConnection &db, IStockOperator &op) : m_db(db), m_op(op) {}

void TDM_Expense::GetBillTypeNames(QStringList &list) { list << QStringLiteral("支出") << QStringLiteral("收入"); }

// Same order as GetBillTypeNames, so an index into one list fits the other. Both append and do not
// clear the list first.
void TDM_Expense::GetBillTypeCodes(QStringList &list) { list << QStringLiteral("1") << QStringLiteral("2"); }

// Any type but 2 reads as expense, in line with FindSql and the day totals.
QString TDM_Expense::BillTypeName(int type) { return type == 2 ? QStringLiteral("收入") : QStringLiteral("支出"); }

// The maximum runs over deleted bills as well, because their rows stay in the table; a null code
// counts as 0.
QString TDM_Expense::GetNewBillCode()
{
    return m_op.MakeNewCode(QStringLiteral("Select Max(iif(vhrBillCode is null, 0, vhrBillCode)) as maxcode  From Expense_Bill"),
                             QStringLiteral("店内开支单据号"));
}

// An invalid day is passed over quietly. GetBillDate gives one for a bill that is deleted or not
// there.
void TDM_Expense::queueFigures(const QDate &day)
{
    if (m_backCalc && day.isValid())
        m_backCalc->AddDayTask(IBackCalcQueue::BusinessGroupBase + kExpenseFigureGroup, 0, day);
}

// Only when exactly one row was updated do the upload and the recalculation follow; an unknown id
// returns false with nothing queued. The header is queued with its GUID, the lines with an empty
// one and their row id.
bool TDM_Expense::AuditBill(int billId, const QString &auditor, const QDateTime &time)
{
    const QDate day = GetBillDate(billId);
    if (m_db.exec(QStringLiteral("update Expense_Bill set dtmAuditTime=?, vhrAuditMan=? where intID=?"),
                  {time.toString(kExpenseDateText), auditor, billId})
        != 1)
        return false;
    if (m_upload) {
        m_upload->Enqueue(QStringLiteral("expense_bill"), GetBillGUID(billId), billId, 1, false);
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Expense_BillEntry where intBillID=? order by intID"), {billId});
        QList<int> lines;
        while (q.next())
            lines.append(q.value(0).toInt());
        // The ids are collected and the query released first, so this read is no longer open on
        // the connection while Enqueue is called.
        q = QSqlQuery();
        for (int line : lines)
            m_upload->Enqueue(QStringLiteral("expense_billentry"), QString(), line, 1, false);
    }
    queueFigures(day);
    return true;
}

// Only the header row changes here, so the lines are not queued again. The day's figures need a
// new run because GetIncomeExpenseTotals leaves out bills with a dtmBackOutTime.
bool TDM_Expense::VoidBill(int billId, const QString &voider, const QDateTime &time)
{
    const QDate day = GetBillDate(billId);
    if (m_db.exec(QStringLiteral("update Expense_Bill set dtmBackOutTime=?, vhrBackOutMan=? where intID=?"),
                  {time.toString(kExpenseDateText), voider, billId})
        != 1)
        return false;
    if (m_upload)
        m_upload->Enqueue(QStringLiteral("expense_bill"), GetBillGUID(billId), billId, 1, false);
    queueFigures(day);
    return true;
}

// The header and its lines stay in the tables; queries built on GetBillSql simply stop finding the
// bill.
bool TDM_Expense::DeleteBill(int billId)
{
    return m_db.exec(QStringLiteral("update Expense_Bill set intIsDel=1 where intID=?"), {billId}) == 1;
}

// Answers whether an audit time is stored, not the time itself.
bool TDM_Expense::GetAuditTime(int billId)
{
    const QVariant v = m_db.scalar(QStringLiteral("select dtmAuditTime from Expense_Bill where intID=?"), {billId});
    return v.isValid() && !v.isNull();
}

bool TDM_Expense::GetBackOutTime(int billId)
{
    const QVariant v = m_db.scalar(QStringLiteral("select dtmBackOutTime from Expense_Bill where intID=?"), {billId});
    return v.isValid() && !v.isNull();
}

QString TDM_Expense::GetBillGUID(int billId)
{
    return m_db.scalar(QStringLiteral("select uGUID from Expense_Bill where intID=?"), {billId}).toString();
}

void TDM_Expense::SetBillGUID(int billId, const QString &guid)
{
    m_db.exec(QStringLiteral("update Expense_Bill set uGUID=? where intID=?"), {guid, billId});
}

// Reads through GetBillSql, so a deleted bill has no date here.
QDate TDM_Expense::GetBillDate(int billId)
{
    return expenseDateTimeOf(m_db.scalar(QStringLiteral("select dtmBillDate from (") + GetBillSql() + QStringLiteral(") z where intID=?"),
                                  {billId}))
        .date();
}

// Ends inside its where clause on purpose: UnauditedBills appends " and ..." straight to it, while
// LoadBill and GetBillDate wrap it as a subquery. An "order by" added at the end would break the
// first use.
QString TDM_Expense::GetBillSql()
{
    return QStringLiteral("select * from Expense_Bill \nwhere (intIsDel is null or intIsDel=0)");
}

QString TDM_Expense::GetBillEntrySql() { return QStringLiteral("select * from Expense_BillEntry"); }

// For begin and end both 2024-03-05 the range is from '2024-03-05' up to but not including
// '2024-03-06', so a bill stored as "2024-03-05 00:00:00" is counted. Expense lines of 30 and 20
// and an income line of 80 give expense 50 and income 80.
void TDM_Expense::GetIncomeExpenseTotals(const QDate &begin, const QDate &end, double &expense, double &income)
{
    // The days as a range on the stored date, read through its index rather
    // than date() of every bill the shop ever kept.
    QSqlQuery q = m_db.query(
        QStringLiteral("select sum(case when ifnull(a.intBillType,1)<>2 then ifnull(b.decPayMoney,0)*ifnull(b.intProperty,1) "
                       "else 0 end) as 店内支出, sum(case when a.intBillType=2 then ifnull(b.decPayMoney,0)*ifnull(b.intProperty,1) "
                       "else 0 end) as 店内收入 from Expense_Bill a join Expense_BillEntry b on b.intBillID=a.intID "
                       "where ifnull(a.intIsDel,0)=0 and a.dtmAuditTime is not null and a.dtmBackOutTime is null "
                       "and a.dtmBillDate>=date(?) and a.dtmBillDate<date(?, '+1 day')"),
        {begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd"))});
    expense = income = 0;
    if (q.next()) {
        expense = q.value(0).toDouble();
        income = q.value(1).toDouble();
    }
}

// Checks the bill first, then works on a copy. The caller's bill is replaced only after the
// commit, so after a failure it still has its old id and code and can be saved again.
int TDM_Expense::SaveBill(Bill &bill)
{
    if (bill.locked())
        throw Exception(QStringLiteral("不能保存!"));
    if (!bill.dtmBillDate.isValid())
        throw Exception(QStringLiteral("单据日期不正确,请重新输入!"));
    for (const Bill::Line &l : bill.lines) {
        if (!Money::isValidAmount(l.decPayMoney))
            throw Exception(Money::wrongAmountText());
        // The bill's type says whether the money came in or went out.
        if (l.decPayMoney < 0)
            throw Exception(QStringLiteral("%1 金额不能为负数！").arg(l.vhrItemName));
    }
    Bill saved = bill;
    try {
        DbTransaction tx(m_db);
        if (saved.intID == 0) {
            // Another bill may have taken the code shown when this one began.
            const QString code = GetNewBillCode();
            // An empty answer leaves the code the bill came with.
            if (!code.isEmpty())
                saved.vhrBillCode = code;
        }
        // An older bill without a GUID receives one at its next save; AuditBill and VoidBill later
        // send it with the header.
        if (saved.uGUID.isEmpty())
            saved.uGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        const int user = m_op.UserID();
        const QString userName = m_op.UserName();
        // The bill's day is stored with a midnight time, in the form expenseDateTimeOf reads
        // first.
        const QString date = QDateTime(saved.dtmBillDate, QTime(0, 0)).toString(kExpenseDateText);
        if (saved.intID == 0) {
            saved.intFillManID = user;
            saved.vhrFillMan = userName;
            m_db.exec(QStringLiteral("insert into Expense_Bill(vhrBillCode,dtmBillDate,intBillType,intDoManID,vhrDoMan,vhrRemark,"
                                     "intFillManID,vhrFillMan,intIsDel,uGUID,intStationID,intInStati) "
                                     "values(?,?,?,?,?,?,?,?,0,?,?,1)"),
                      {saved.vhrBillCode, date, saved.intBillType, saved.intDoManID, saved.vhrDoMan,
                       saved.vhrRemark.left(200), user, userName, saved.uGUID, m_op.StationID()});
            // Must be read before the lines are inserted, since each insert replaces the last id;
            // the lines need the header's id as intBillID.
            saved.intID = int(m_db.lastInsertId());
        } else {
            // An edit leaves the bill code and the original maker as they are; neither is among
            // the updated columns.
            saved.vhrEditMan = userName;
            saved.dtmEditDT = m_op.Now();
            m_db.exec(QStringLiteral("update Expense_Bill set dtmBillDate=?, intBillType=?, intDoManID=?, vhrDoMan=?, vhrRemark=?, "
                                     "intEditManID=?, vhrEditMan=?, dtmEditDT=?, uGUID=?, intIsDel=ifnull(intIsDel,0) "
                                     "where intID=? and dtmAuditTime is null and dtmBackOutTime is null"),
                      {date, saved.intBillType, saved.intDoManID, saved.vhrDoMan, saved.vhrRemark.left(200), user, userName,
                       saved.dtmEditDT.toString(kExpenseDateText), saved.uGUID, saved.intID});
            // A Line carries no row id, so stored lines cannot be matched to edited ones and the
            // whole set is replaced.
            m_db.exec(QStringLiteral("delete from Expense_BillEntry where intBillID=?"), {saved.intID});
        }
        for (const Bill::Line &l : saved.lines) {
            // Skips the empty rows of the editing grid. A name with amount 0 is kept, and so is an
            // amount without a name.
            if (l.vhrItemName.trimmed().isEmpty() && qFuzzyIsNull(l.decPayMoney))
                continue;
            // The cut to 50 characters applies to the stored name only; the bill handed back keeps
            // the full text until it is loaded again.
            m_db.exec(QStringLiteral("insert into Expense_BillEntry(intBillID,vhrItemName,decPayMoney,intProperty) values(?,?,?,1)"),
                      {saved.intID, l.vhrItemName.left(50), l.decPayMoney});
        }
        tx.commit();
    } catch (const DbError &e) {
        throw Exception(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()));
    }
    bill = saved;
    return bill.intID;
}

// With ids 3, 5 and 9, Next from 5 gives 9 and Next from 9 wraps to 3. On false, `bill` is left
// untouched.
bool TDM_Expense::LoadBill(Selector selector, int currentId, Bill &bill)
{
    QString where;
    QVariantList values;
    switch (selector) {
    case First: where = QStringLiteral(" order by intID"); break;
    case Last: where = QStringLiteral(" order by intID desc"); break;
    case Previous: where = QStringLiteral(" and intID < ? order by intID desc"); values << currentId; break;
    case Next: where = QStringLiteral(" and intID > ? order by intID"); values << currentId; break;
    case Exact: where = QStringLiteral(" and intID = ?"); values << currentId; break;
    }
    // The "intID > 0" gives the selector's " and ..." a condition to follow; First and Last add
    // only their order.
    QSqlQuery q = m_db.query(QStringLiteral("select * from ( ") + GetBillSql() + QStringLiteral(" ) z where intID > 0") + where
                                 + QStringLiteral(" limit 1"),
                             values);
    if (!q.next()) {
        // Past either end the walk wraps round.
        q = QSqlQuery();
        // The wrap calls itself once at most: First and Last match neither test, so an empty table
        // ends in false.
        if (selector == Previous && currentId > 0)
            return LoadBill(Last, 0, bill);
        if (selector == Next && currentId > 0)
            return LoadBill(First, 0, bill);
        return false;
    }
    Bill b;
    const auto v = [&q](const char *name) { return q.value(QString::fromLatin1(name)); };
    b.intID = v("intID").toInt();
    b.vhrBillCode = v("vhrBillCode").toString();
    b.dtmBillDate = expenseDateTimeOf(v("dtmBillDate")).date();
    // A bill stored without a type is an expense, as in the totals.
    b.intBillType = v("intBillType").isNull() ? 1 : v("intBillType").toInt();
    b.intDoManID = v("intDoManID").toInt();
    b.vhrDoMan = v("vhrDoMan").toString();
    b.vhrRemark = v("vhrRemark").toString();
    b.intFillManID = v("intFillManID").toInt();
    b.vhrFillMan = v("vhrFillMan").toString();
    b.vhrEditMan = v("vhrEditMan").toString();
    b.dtmEditDT = expenseDateTimeOf(v("dtmEditDT"));
    b.dtmAuditTime = expenseDateTimeOf(v("dtmAuditTime"));
    b.dtmBackOutTime = expenseDateTimeOf(v("dtmBackOutTime"));
    b.uGUID = v("uGUID").toString();
    // The lambda v reads from q, so each header column must be fetched before this point.
    q = QSqlQuery();
    QSqlQuery lines = m_db.query(GetBillEntrySql() + QStringLiteral(" where intBillID = ? order by intID"), {b.intID});
    while (lines.next())
        b.lines.append({lines.value(QStringLiteral("vhrItemName")).toString(), lines.value(QStringLiteral("decPayMoney")).toDouble()});
    bill = b;
    return true;
}

// Gives 0 when no undeleted bill has the code, the same value an unsaved bill has as its id.
int TDM_Expense::FindBillByCode(const QString &code)
{
    return m_db.scalar(QStringLiteral("Select intID From Expense_Bill  Where (intIsDel is null or intIsDel=0) And vhrBillCode=?"),
                       {code}, 0)
        .toInt();
}

// A row with a null bitIsDel or intStatus is left out as well, since a comparison with null is not
// true in SQL.
QList<QVariantList> TDM_Expense::ResponsibleEmployees()
{
    QList<QVariantList> rows;
    QSqlQuery q = m_db.query(QStringLiteral("Select intID, vhrCode, vhrName From Employee Where bitIsDel=0 And intStatus <> 2 "
                                            "Order by vhrCode"));
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2)});
    return rows;
}

// Names already used on bills, each once. Unaudited bills count too, and because of the left join
// so does a line whose header row is gone.
QStringList TDM_Expense::ItemNames()
{
    QStringList names;
    QSqlQuery q = m_db.query(QStringLiteral("select distinct a.vhrItemName AS DisName from Expense_BillEntry a left join Expense_Bill b "
                                            "on a.intBillID = b.intID where (ifnull(b.intIsDel,0) <> 1) and "
                                            "(b.dtmBackOutTime is null)"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// The values are passed on as stored: the date is not parsed, and a missing type stays null
// instead of becoming 1 as in LoadBill.
QList<QVariantMap> TDM_Expense::UnauditedBills()
{
    QList<QVariantMap> rows;
    QSqlQuery q = m_db.query(GetBillSql() + QStringLiteral(" and dtmAuditTime is null and dtmBackOutTime is null order by intID"));
    while (q.next()) {
        QVariantMap m;
        for (const char *name : {"intID", "vhrBillCode", "intBillType", "dtmBillDate", "vhrRemark", "vhrDoMan", "vhrFillMan",
                                 "vhrEditMan"})
            m.insert(QString::fromLatin1(name), q.value(QString::fromLatin1(name)));
        rows.append(m);
    }
    return rows;
}

// The aliases serve as column names of the result. Audited and voided bills are listed too, only
// deleted ones are not. A date of 2024-03-05 shows as 2024年03月05日.
QString TDM_Expense::FindSql()
{
    return QStringLiteral("select intID, vhrBillCode as 单据号, strftime('%Y年%m月%d日', dtmBillDate) as 单据日期, vhrDoMan as 经办人, "
                          "vhrRemark as 说明, vhrFillMan as 制单人, vhrEditMan as 修改人, dtmEditDT as 修改时间, "
                          "case when intBillType=2 then '收入' else '支出' end as 单据类型 from Expense_Bill "
                          "where (intIsDel is null or intIsDel=0)");
}

} // namespace quellix
