/*
 * Reads and writes shifts, evaluations and attendance records in their SQL tables over one shared
 * connection. List loaders hand a select with readable texts to RefillList, while the other
 * readers turn rows into structs by column position. A save checks its input first, then updates
 * when the id is above 0 and otherwise inserts and writes the new id back. A record row carries
 * its own copies of the shift, employee and evaluation data, so later edits to those tables do not
 * change it until it is saved again. Once a record's audit flag is set, saving and deleting it are
 * refused.
 */
#include "CheckWorkStore.h"

#include "ListRefill.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/WageAmounts.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// A time of day as typed; empty when it is none.
QString checkWorkTime(const QString &text)
{
    // fromString must match the whole text, so "8:5" fails the first format and passes the second,
    // giving "08:05:00", while "8:5:7" gives "08:05:07". "25:00" fits neither and ends as the
    // empty result.
    const QString t = text.trimmed();
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
    }
    return QString();
}

// recordOf reads these columns by index, 0 for intID up to 17 for vhrEditMan. Adding or moving a
// column here means renumbering there.
const QString kRecordColumns = QStringLiteral(
    "intID, intWorkClassID, vhrWorkClass, dtmBeginTime, dtmEndTime, intEmployeeID, vhrEmployeeCode, vhrEmployeeName, "
    "intInOut, intStatusID, vhrStatus, intProperty, decCWMoney, vhrEditReason, dtmFactTime, intCheckType, intAuditing, "
    "vhrEditMan");

// Shared by the evaluation list and the record list, which works because both tables call the
// column intInOut. Null or an unlisted value becomes an empty text.
const QString kInOutText = QStringLiteral(
    "case intInOut when 0 then '特殊' when 1 then '上班' when 2 then '下班' else '' end as vhrInOut");
const QString kPropertyText = QStringLiteral(
    "case intProperty when -1 then '惩罚' when 1 then '奖励' else '' end as vhrProperty");

// The record list's rows; a find condition names these columns.
QString recordListSql(const QString &where)
{
    // The inner select gives the computed columns their names, so that the outer where can test
    // vhrInOut or vhrAuditing like plain columns. The substr calls cut by position, counting from
    // 1: "2024-03-05 08:30:00" becomes "2024年03月05日 08:30:00". dtmFactTime and intAuditing are
    // also passed on raw, the former because the date range filters on it.
    return QStringLiteral("select * from (select intID, vhrEmployeeCode, vhrEmployeeName, vhrWorkClass, ") + kInOutText
           + QStringLiteral(", vhrStatus, ") + kPropertyText
           + QStringLiteral(", decCWMoney, case when intAuditing<>0 then '已审' else '未审' end as vhrAuditing, "
                            "substr(dtmFactTime, 1, 4) || '年' || substr(dtmFactTime, 6, 2) || '月' || "
                            "substr(dtmFactTime, 9, 2) || '日 ' || substr(dtmFactTime, 12, 8) as vhrFactTime, "
                            "vhrEditMan, vhrEditReason, dtmFactTime, intAuditing from CheckWorkLog) where ")
           + where + QStringLiteral(" order by intID");
}

} // namespace

CheckWorkStore::CheckWorkStore(DbConnection &db) : m_db(db) {}

void CheckWorkStore::LoadShiftList(MemTable &list)
{
    // intID breaks ties between equal show numbers, which keeps the order stable from one load to
    // the next.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, dtmBegin, dtmEnd from CheckWorkClass "
                                            "order by intShowNO, intID"));
    RefillList(list, q);
}

void CheckWorkStore::LoadStatusList(MemTable &list)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, ") + kInOutText + QStringLiteral(", ")
                             + kPropertyText + QStringLiteral(", decCWMoney from CheckWorkStatus order by intShowNO, intID"));
    RefillList(list, q);
}

void CheckWorkStore::LoadRecordList(MemTable &list, const QDate &from, const QDate &to)
{
    // The two question marks take from and to in this order. With 1 March and 1 April the list
    // covers March, and the end date itself is left out.
    QSqlQuery q = m_db.query(recordListSql(QStringLiteral("dtmFactTime>=? and dtmFactTime<?")), {from, to});
    RefillList(list, q);
}

// The condition becomes part of the SQL text, with params filling its question marks in order. It
// must not be empty, because "()" is not a valid where clause.
void CheckWorkStore::FindRecordList(MemTable &list, const QString &condition, const QVariantList &params)
{
    QSqlQuery q = m_db.query(recordListSql(QLatin1Char('(') + condition + QLatin1Char(')')), params);
    RefillList(list, q);
}

QList<CheckWorkStore::Shift> CheckWorkStore::Shifts()
{
    QList<Shift> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, dtmBegin, dtmEnd from CheckWorkClass "
                                            "order by intShowNO, intID"));
    // The braces fill Shift in the order its fields are declared, so the select list and the
    // struct must change together.
    while (q.next())
        out << Shift{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()};
    return out;
}

CheckWorkStore::Shift CheckWorkStore::LoadShift(int id)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, dtmBegin, dtmEnd from CheckWorkClass "
                                            "where intID=?"),
                             {id});
    // Id 0 marks a shift not stored yet, so it is refused whatever the query finds.
    if (id == 0 || !q.next())
        throw Exception(QStringLiteral("编辑时，未找到相应的数据对象！"));
    return Shift{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                 q.value(4).toString()};
}

// Stops at the first fault, in the order name, begin, end, duplicate name. Begin and end are not
// compared with each other, so a night shift from 22:00 to 06:00 passes.
QString CheckWorkStore::CheckShift(Shift &shift, QString *field)
{
    // field may be null for a caller such as SaveShift that needs just the text. It is written on
    // a refusal and left alone on success.
    auto refuse = [field](const char *column, const char *text) {
        if (field)
            *field = QLatin1String(column);
        return QString::fromUtf8(text);
    };
    shift.name = shift.name.trimmed();
    if (shift.name.isEmpty())
        return refuse("vhrName", "班次不能为空！");
    const QString begin = checkWorkTime(shift.begin);
    if (begin.isEmpty())
        return refuse("dtmBegin", "上班时间不正确，请重新输入！");
    const QString end = checkWorkTime(shift.end);
    if (end.isEmpty())
        return refuse("dtmEnd", "下班时间不正确，请重新输入！");
    // Both times are replaced together, after both have parsed, so a refused time stays in the
    // struct as it was typed.
    shift.begin = begin;
    shift.end = end;
    // The shift's own row is left out of the count, otherwise saving it under an unchanged name
    // would be refused. A new shift has id 0 and is compared with the stored ones.
    if (m_db.scalar(QStringLiteral("select count(*) from CheckWorkClass where vhrName=? and intID<>?"), {shift.name, shift.id},
                    0)
            .toInt()
        > 0)
        return refuse("vhrName", "班次已被使用，请重新输入！");
    return QString();
}

void CheckWorkStore::SaveShift(Shift &shift)
{
    // CheckShift also trims the name and rewrites the times in place, so it has to run before the
    // values are bound below.
    const QString refusal = CheckShift(shift);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    if (shift.id > 0) {
        m_db.exec(QStringLiteral("update CheckWorkClass set intShowNO=?, vhrName=?, dtmBegin=?, dtmEnd=? where intID=?"),
                  {shift.showNo, shift.name, shift.begin, shift.end, shift.id});
        return;
    }
    m_db.exec(QStringLiteral("insert into CheckWorkClass (intShowNO, vhrName, dtmBegin, dtmEnd) values (?, ?, ?, ?)"),
              {shift.showNo, shift.name, shift.begin, shift.end});
    shift.id = int(m_db.lastInsertId());
}

// Records made with this shift keep their copied name and times. Saving such a record again fails
// in SaveRecord, which looks the shift up afresh.
void CheckWorkStore::DeleteShift(int id) { m_db.exec(QStringLiteral("delete from CheckWorkClass where intID=?"), {id}); }

QList<CheckWorkStore::Status> CheckWorkStore::Statuses()
{
    QList<Status> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, intInOut, intProperty, decCWMoney from "
                                            "CheckWorkStatus order by intShowNO, intID"));
    while (q.next())
        out << Status{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                      q.value(3).toInt(), q.value(4).toInt(), q.value(5).toDouble()};
    return out;
}

// Same contract as LoadShift: id 0 or an unknown id raises the exception instead of returning an
// empty evaluation.
CheckWorkStore::Status CheckWorkStore::LoadStatus(int id)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intShowNO, vhrName, intInOut, intProperty, decCWMoney from "
                                            "CheckWorkStatus where intID=?"),
                             {id});
    if (id == 0 || !q.next())
        throw Exception(QStringLiteral("编辑时，未找到相应的数据对象！"));
    return Status{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                  q.value(3).toInt(), q.value(4).toInt(), q.value(5).toDouble()};
}

// Takes the evaluation as const, so unlike CheckShift it changes nothing; SaveStatus does the
// trimming and rounding after it passes. The amount is tested as entered, before rounding.
QString CheckWorkStore::CheckStatus(const Status &status, QString *field)
{
    if (status.name.trimmed().isEmpty()) {
        if (field)
            *field = QStringLiteral("vhrName");
        return QStringLiteral("考勤评定不能为空！");
    }
    if (const QString refusal = WageAmounts::Refusal(QStringLiteral("金额"), status.money); !refusal.isEmpty()) {
        if (field)
            *field = QStringLiteral("decCWMoney");
        return refusal;
    }
    return QString();
}

void CheckWorkStore::SaveStatus(Status &status)
{
    const QString refusal = CheckStatus(status);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    status.name = status.name.trimmed();
    // The amount is a whole number.
    status.money = std::round(status.money);
    if (status.id > 0) {
        m_db.exec(QStringLiteral("update CheckWorkStatus set intShowNO=?, vhrName=?, intInOut=?, intProperty=?, decCWMoney=? "
                                 "where intID=?"),
                  {status.showNo, status.name, status.inOut, status.property, status.money, status.id});
        return;
    }
    DbTransaction tx(m_db);
    // The id of a new evaluation is worked out here, not by the database: with 7 as the highest id
    // the next is 8, and an empty table starts at 1. Reading the maximum and inserting share one
    // transaction.
    const int id = m_db.scalar(QStringLiteral("select ifnull(max(intID), 0) + 1 from CheckWorkStatus")).toInt();
    m_db.exec(QStringLiteral("insert into CheckWorkStatus (intID, intShowNO, vhrName, intInOut, intProperty, decCWMoney) "
                             "values (?, ?, ?, ?, ?, ?)"),
              {id, status.showNo, status.name, status.inOut, status.property, status.money});
    tx.commit();
    // Set after the commit, so a failed insert leaves the struct marked as new.
    status.id = id;
}

void CheckWorkStore::DeleteStatus(int id) { m_db.exec(QStringLiteral("delete from CheckWorkStatus where intID=?"), {id}); }

CheckWorkStore::Record CheckWorkStore::recordOf(QSqlQuery &q)
{
    Record r;
    r.id = q.value(0).toInt();
    r.workClassId = q.value(1).toInt();
    r.workClass = q.value(2).toString();
    r.beginTime = q.value(3).toString();
    r.endTime = q.value(4).toString();
    r.employeeId = q.value(5).toInt();
    r.employeeCode = q.value(6).toString();
    r.employeeName = q.value(7).toString();
    // A null kind must become -1, "not chosen", because toInt would turn it into 0, which is the
    // valid kind "special".
    r.inOut = q.value(8).isNull() ? -1 : q.value(8).toInt();
    r.statusId = q.value(9).toInt();
    r.status = q.value(10).toString();
    r.property = q.value(11).toInt();
    r.money = q.value(12).toDouble();
    r.editReason = q.value(13).toString();
    // Cutting to 19 characters drops fractions of a second, which the format would not match. Text
    // that does not parse gives an invalid time, and SaveRecord then replaces it with now.
    r.factTime = QDateTime::fromString(q.value(14).toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.checkType = q.value(15).toInt();
    r.audited = q.value(16).toInt() != 0;
    r.editMan = q.value(17).toString();
    return r;
}

// where is put into the SQL as text and must hold one question mark for each entry in params.
QList<CheckWorkStore::Record> CheckWorkStore::records(const QString &where, const QVariantList &params)
{
    QList<Record> out;
    QSqlQuery q = m_db.query(QStringLiteral("select ") + kRecordColumns + QStringLiteral(" from CheckWorkLog where ") + where
                                 + QStringLiteral(" order by intID"),
                             params);
    while (q.next())
        out << recordOf(q);
    return out;
}

QList<CheckWorkStore::Record> CheckWorkStore::Records(const QDate &from, const QDate &to)
{
    // The same date test as LoadRecordList, so for equal dates both select the same records.
    return records(QStringLiteral("dtmFactTime>=? and dtmFactTime<?"), {from, to});
}

CheckWorkStore::Record CheckWorkStore::LoadRecord(int id)
{
    const QList<Record> found = records(QStringLiteral("intID=?"), {id});
    if (id == 0 || found.isEmpty())
        throw Exception(QStringLiteral("编辑时，未找到相应的数据对象！"));
    return found.first();
}

QList<QPair<int, QString>> CheckWorkStore::EmployeeChoices()
{
    QList<QPair<int, QString>> out;
    // A null status counts as 0 and the employee stays in the list. Without ifnull the comparison
    // would yield null and drop him.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode || '(' || vhrName || ')' from Employee where "
                                            "ifnull(intStatus, 0)<>2 order by vhrCode"));
    while (q.next())
        out << qMakePair(q.value(0).toInt(), q.value(1).toString());
    return out;
}

// Refusals come in a fixed order: audited, shift, kind, employee, evaluation, then a lookup that
// finds no row. The names, times, property and amount passed in r are overwritten from the tables,
// so a caller needs to set just the ids for them.
void CheckWorkStore::SaveRecord(Record &r, bool audit, const QString &editMan, bool keepFactTime, const QDateTime &now)
{
    // The flag is read from the table, not from r, so a record audited since it was loaded is
    // still refused. A new record skips the test.
    if (r.id > 0 && m_db.scalar(QStringLiteral("select intAuditing from CheckWorkLog where intID=?"), {r.id}, 0).toInt() != 0)
        throw Exception(QStringLiteral("该考勤记录已经审核"));
    if (r.workClassId <= 0)
        throw Exception(QStringLiteral("班次不能为空！"));
    if (r.inOut < 0 || r.inOut > 2)
        throw Exception(QStringLiteral("考勤类型不能为空！"));
    if (r.employeeId <= 0)
        throw Exception(QStringLiteral("员工不能为空！"));
    if (r.statusId <= 0)
        throw Exception(QStringLiteral("考勤评定不能为空！"));

    // The lookups and the write share one transaction, and the commit is reached only when all of
    // them got through. Each query sits in its own block so that it is destroyed before the write.
    DbTransaction tx(m_db);
    {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrName, dtmBegin, dtmEnd from CheckWorkClass where intID=?"),
                                 {r.workClassId});
        if (!q.next())
            throw Exception(QStringLiteral("[班次]信息不存在！"));
        r.workClass = q.value(0).toString();
        r.beginTime = q.value(1).toString();
        r.endTime = q.value(2).toString();
    }
    {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrCode, vhrName from Employee where intID=?"), {r.employeeId});
        if (!q.next())
            throw Exception(QStringLiteral("[员工]信息不存在！"));
        r.employeeCode = q.value(0).toString();
        r.employeeName = q.value(1).toString();
    }
    {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrName, intProperty, decCWMoney from CheckWorkStatus where intID=?"),
                                 {r.statusId});
        if (!q.next())
            throw Exception(QStringLiteral("[考勤评定]信息不存在！"));
        r.status = q.value(0).toString();
        r.property = q.value(1).toInt();
        // Rounded again here, so the record's amount is whole even if the evaluation row holds a
        // fraction.
        r.money = std::round(q.value(2).toDouble());
    }
    r.checkType += 1;
    // Without audit the flag stays as the caller passed it; it is not cleared.
    if (audit)
        r.audited = true;
    // An empty name keeps the editor already in r.
    if (!editMan.isEmpty())
        r.editMan = editMan;
    // The time in r survives only if keepFactTime is set and the time is valid; otherwise now is
    // used.
    if (!(keepFactTime && r.factTime.isValid()))
        r.factTime = now;
    // One list serves both statements below, so its 17 values must follow the column order of
    // each. The update appends the id for its where clause.
    const QVariantList values{r.workClassId, r.workClass, r.beginTime, r.endTime, r.employeeId, r.employeeCode,
                              r.employeeName, r.inOut, r.statusId, r.status, r.property, r.money, r.editReason,
                              r.factTime, r.checkType, r.audited ? 1 : 0, r.editMan};
    if (r.id > 0) {
        QVariantList withId = values;
        withId << r.id;
        m_db.exec(QStringLiteral("update CheckWorkLog set intWorkClassID=?, vhrWorkClass=?, dtmBeginTime=?, dtmEndTime=?, "
                                 "intEmployeeID=?, vhrEmployeeCode=?, vhrEmployeeName=?, intInOut=?, intStatusID=?, "
                                 "vhrStatus=?, intProperty=?, decCWMoney=?, vhrEditReason=?, dtmFactTime=?, intCheckType=?, "
                                 "intAuditing=?, vhrEditMan=? where intID=?"),
                  withId);
    } else {
        m_db.exec(QStringLiteral("insert into CheckWorkLog (intWorkClassID, vhrWorkClass, dtmBeginTime, dtmEndTime, "
                                 "intEmployeeID, vhrEmployeeCode, vhrEmployeeName, intInOut, intStatusID, vhrStatus, "
                                 "intProperty, decCWMoney, vhrEditReason, dtmFactTime, intCheckType, intAuditing, vhrEditMan) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
        r.id = int(m_db.lastInsertId());
    }
    tx.commit();
}

void CheckWorkStore::DeleteRecord(int id)
{
    // An id without a row yields the default 0, so the delete then runs and removes nothing.
    if (m_db.scalar(QStringLiteral("select intAuditing from CheckWorkLog where intID=?"), {id}, 0).toInt() != 0)
        throw Exception(QStringLiteral("不能删除，该考勤记录已经审核"));
    m_db.exec(QStringLiteral("delete from CheckWorkLog where intID=?"), {id});
}

void CheckWorkStore::AuditRecord(int id)
{
    // Test and change are one statement, so two audits of the same record cannot both succeed. No
    // row changed means refusal, and an unknown id gets the same message.
    if (m_db.exec(QStringLiteral("update CheckWorkLog set intAuditing=1 where intID=? and intAuditing=0"), {id}) == 0)
        throw Exception(QStringLiteral("该考勤记录已经审核"));
}

// Unlike AuditRecord it raises nothing when no record is waiting.
void CheckWorkStore::AuditAll() { m_db.exec(QStringLiteral("update CheckWorkLog set intAuditing=1 where intAuditing=0")); }

} // namespace quellix
