/*
 * Reads and writes the attendance tables: classes, work-day exceptions, employees' default classes
 * and the roster. The range readers take a start date and an exclusive end date and fill hashes,
 * keeping the row with the lowest id when a key occurs twice. The work-day and roster toggles
 * change that same row, so what was read and what is toggled agree. A work-day row overrides the
 * weekend rule of its class, and clearing the row brings the rule back.
 */
#include "AttendanceStore.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

namespace quellix {

namespace {

// DeleteClass() removes only the class row itself, so readers of the dependent tables add this
// condition to pass over rows that name a class no longer there.
const QString kStoreLiveClass = QStringLiteral("intClassCategoryID in (select intID from Attendance_ClassCategory)");
// This tests only that the employee row exists; an employee flagged with bitIsDel still passes,
// although Employees() leaves them out.
const QString kStoreLiveEmployee = QStringLiteral("intEmployeeID in (select intID from Employee)");

// Dates are kept as the day at 00:00.
QVariant storeDay(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

// The first ten characters are enough for both a bare date and a full timestamp; null or other
// text gives an invalid date.
QDate storedDate(const QVariant &value) { return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

// A stored moment; a bare date is its midnight.
QDateTime storedMoment(const QVariant &value)
{
    // A variant holding a date and time prints with a "T" between them, while stored text may have
    // a space; after this one format reads both, and cutting at 19 characters drops fractions of a
    // second.
    const QString text = value.toString().replace(QLatin1Char('T'), QLatin1Char(' '));
    const QDateTime moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // "2024-03-05" fails the full format and becomes 00:00 of that day. A null value stays
    // invalid, which Employees() relies on when it compares two moments.
    return moment.isValid() ? moment : storedDate(text).startOfDay();
}

// A time of day as typed ("8:05", "08:05", "8:5:00"); invalid when it is none.
QTime typedTime(const QString &text)
{
    const QString t = text.trimmed();
    // Single-letter fields accept one or two digits, so "8:5" and "08:05" read alike; the second
    // format is reached only when seconds were typed.
    for (const char *format : {"H:m", "H:m:s"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return QTime();
}

} // namespace

AttendanceStore::AttendanceStore(DbConnection &db, Tdm_DAO &dao, IRunContext *clock) : m_db(db), m_dao(dao), m_clock(clock) {}

QList<AttendanceStore::ShiftClass> AttendanceStore::Classes()
{
    QList<ShiftClass> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName, vhrStartTime, vhrEndTime, bitDefaultClass, "
                                            "bitRestSaturday, bitRestSunday, dtmCreateTime from Attendance_ClassCategory "
                                            "order by vhrCode"));
    while (q.next())
        out << ShiftClass{q.value(0).toInt(),         q.value(1).toString(),        q.value(2).toString(),
                          q.value(3).toString(),      q.value(4).toString(),        q.value(5).toInt() != 0,
                          q.value(6).toInt() != 0,    q.value(7).toInt() != 0,      storedMoment(q.value(8))};
    return out;
}

AttendanceStore::ShiftClass AttendanceStore::NewClass()
{
    ShiftClass c;
    m_dao.GetNewAttendanceClassCode(c.code);
    return c;
}

// Throws on the first rule broken and writes the normalised times back only after all have passed,
// so a refused class keeps what was typed. An end before the start is accepted: 22:00 to 06:00 is
// a class running over midnight.
void AttendanceStore::CheckClass(ShiftClass &c)
{
    bool ok = false;
    // The code stays text but must parse as a whole number, so an empty code is refused as well.
    c.code.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("班次编号数值无效"));
    if (c.name.trimmed().isEmpty())
        throw Exception(QStringLiteral("未指定班次名称"));
    const QTime start = typedTime(c.start);
    if (!start.isValid())
        throw Exception(QStringLiteral("考勤时段开始值无效"));
    const QTime end = typedTime(c.end);
    if (!end.isValid())
        throw Exception(QStringLiteral("考勤时段结束值无效"));
    // Seconds are dropped before the comparison, so "8:05:10" and "8:05:50" both become "08:05"
    // and count as equal.
    const QString startText = start.toString(QStringLiteral("HH:mm"));
    const QString endText = end.toString(QStringLiteral("HH:mm"));
    // A class of no length has a punch window in which on-duty and off-duty
    // punches cannot be told apart.
    if (startText == endText)
        throw Exception(QStringLiteral("考勤时段开始值与结束值不能相同"));
    c.start = startText;
    c.end = endText;
}

void AttendanceStore::SaveClass(ShiftClass &c)
{
    CheckClass(c);
    // An update leaves the default flag and the creation time alone: the flag is changed through
    // SetDefaultClass(), and the creation time belongs to the first save.
    if (c.id > 0) {
        m_db.exec(QStringLiteral("update Attendance_ClassCategory set vhrCode=?, vhrName=?, vhrStartTime=?, vhrEndTime=?, "
                                 "bitRestSaturday=?, bitRestSunday=? where intID=?"),
                  {c.code.trimmed(), c.name, c.start, c.end, c.restSaturday, c.restSunday, c.id});
        return;
    }
    // The class's days before it was made count no absence on the month sheet.
    const QDateTime now = m_clock ? m_clock->GetNow() : QDateTime();
    // Without a clock, or with an invalid time from it, the creation time is stored as null.
    const QVariant made = now.isValid() ? QVariant(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    m_db.exec(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, "
                             "bitDefaultClass, bitRestSaturday, bitRestSunday, dtmCreateTime) values (?, ?, ?, ?, 0, ?, ?, ?)"),
              {c.code.trimmed(), c.name, c.start, c.end, c.restSaturday, c.restSunday, made});
    c.since = now;
    // The id has to be read before anything else is inserted on this connection. With it set,
    // saving the same object again updates the row instead of adding a second one.
    c.id = int(m_db.lastInsertId());
    // The insert always stores 0 for the default flag, so the object is brought into line whatever
    // it held before.
    c.isDefault = false;
}

void AttendanceStore::DeleteClass(int classId)
{
    m_db.exec(QStringLiteral("delete from Attendance_ClassCategory where intID=?"), {classId});
}

void AttendanceStore::SetDefaultClass(int classId)
{
    // The old default is cleared before the new one is set, in one transaction, so readers do not
    // meet two defaults or a gap between them. An id that matches no class leaves no default at
    // all.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("update Attendance_ClassCategory set bitDefaultClass=0 where bitDefaultClass<>0"));
    m_db.exec(QStringLiteral("update Attendance_ClassCategory set bitDefaultClass=1 where intID=?"), {classId});
    tx.commit();
}

QHash<AttendanceStore::DayKey, bool> AttendanceStore::WorkDays(const QDate &from, const QDate &to)
{
    QHash<DayKey, bool> out;
    // The end date is exclusive: a whole March is asked for as 1 March to 1 April.
    QSqlQuery q = m_db.query(QStringLiteral("select intClassCategoryID, dtmDate, bitWork from Attendance_WorkDays where "
                                            "dtmDate>=? and dtmDate<? and ")
                                 + kStoreLiveClass + QStringLiteral(" order by intID"),
                             {from, to});
    while (q.next()) {
        const DayKey key(q.value(0).toInt(), storedDate(q.value(1)));
        // Rows arrive by id, so the first one for a class and day wins and later duplicates are
        // ignored.
        if (!out.contains(key))
            out.insert(key, q.value(2).toInt() != 0);
    }
    return out;
}

bool AttendanceStore::WeekRuleWorks(const ShiftClass &c, const QDate &date)
{
    // Qt numbers weekdays from Monday as 1, so 6 is Saturday and 7 is Sunday. The other five days
    // always work under this rule.
    const int weekday = date.dayOfWeek();
    return !((weekday == 6 && c.restSaturday) || (weekday == 7 && c.restSunday));
}

bool AttendanceStore::ClassWorks(const ShiftClass &c, const QDate &date, const QHash<DayKey, bool> &workDays)
{
    // A stored row wins in both directions: it can make a rest Saturday a working day or an
    // ordinary Tuesday a day off.
    const auto found = workDays.constFind(DayKey(c.id, date));
    return found != workDays.constEnd() ? *found : WeekRuleWorks(c, date);
}

bool AttendanceStore::ToggleWorkDay(const ShiftClass &c, const QDate &date)
{
    DbTransaction tx(m_db);
    QSqlQuery q = m_db.query(QStringLiteral("select intID, bitWork from Attendance_WorkDays where intClassCategoryID=? and "
                                            "dtmDate>=? and dtmDate<? order by intID limit 1"),
                             {c.id, date, date.addDays(1)});
    bool works = false;
    if (q.next()) {
        // An existing row is flipped and kept even when it now says the same as the weekend rule;
        // only ClearWorkDay() removes it.
        works = q.value(1).toInt() == 0;
        m_db.exec(QStringLiteral("update Attendance_WorkDays set bitWork=? where intID=?"), {works, q.value(0).toInt()});
    } else {
        // With no row yet, the day follows the weekend rule, so the first toggle stores its
        // opposite: on a Saturday the class rests, the rule gives false and the new row says true.
        works = !WeekRuleWorks(c, date);
        m_db.exec(QStringLiteral("insert into Attendance_WorkDays (intClassCategoryID, dtmDate, bitWork) values (?, ?, ?)"),
                  {c.id, storeDay(date), works});
    }
    tx.commit();
    return works;
}

bool AttendanceStore::ClearWorkDay(int classId, const QDate &date)
{
    // The range covers the whole day whatever time is stored with it, and duplicates go too, so no
    // second row can take over afterwards. The result tells whether there was anything to clear.
    return m_db.exec(QStringLiteral("delete from Attendance_WorkDays where intClassCategoryID=? and dtmDate>=? and "
                                    "dtmDate<?"),
                     {classId, date, date.addDays(1)})
           > 0;
}

QList<AttendanceStore::Employee> AttendanceStore::Employees(int jobId)
{
    QList<Employee> out;
    // The job id is bound twice: 0 makes the first test true for everyone, while another value
    // leaves the second to filter.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName, intJobID, dtmWork, dtmCreateTime from Employee where "
                                            "ifnull(bitIsDel, 0)=0 and (?=0 or intJobID=?) order by vhrCode"),
                             {jobId, jobId});
    while (q.next()) {
        const QDateTime joined = storedMoment(q.value(4));
        const QDateTime entered = storedMoment(q.value(5));
        // The later moment counts when both are known: joined on 1 March but entered on 10 March
        // gives 10 March. With one known that one is used, and with neither the moment is invalid.
        out << Employee{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                        joined.isValid() && entered.isValid() ? std::max(joined, entered) : joined.isValid() ? joined : entered};
    }
    return out;
}

QHash<int, QList<int>> AttendanceStore::DefaultClasses()
{
    QHash<int, QList<int>> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intEmployeeID, intClassCategoryID from Attendance_EmployeeDefaultClass "
                                            "where ")
                             + kStoreLiveClass + QStringLiteral(" and ") + kStoreLiveEmployee
                             + QStringLiteral(" order by intID"));
    while (q.next()) {
        // Indexing creates the employee's list on first use, so an employee without default
        // classes has no entry. The list keeps the order in which the rows were added, without
        // repeats.
        QList<int> &classes = out[q.value(0).toInt()];
        if (!classes.contains(q.value(1).toInt()))
            classes << q.value(1).toInt();
    }
    return out;
}

bool AttendanceStore::ToggleDefaultClass(int employeeId, int classId)
{
    DbTransaction tx(m_db);
    // The delete doubles as the test for an existing row: if it removed something the class was a
    // default and now is not, otherwise the row is inserted. Duplicates vanish together, so one
    // toggle is enough to switch it off.
    const bool had = m_db.exec(QStringLiteral("delete from Attendance_EmployeeDefaultClass where intEmployeeID=? and "
                                              "intClassCategoryID=?"),
                               {employeeId, classId})
                     > 0;
    if (!had)
        m_db.exec(QStringLiteral("insert into Attendance_EmployeeDefaultClass (intEmployeeID, intClassCategoryID) "
                                 "values (?, ?)"),
                  {employeeId, classId});
    tx.commit();
    return !had;
}

bool AttendanceStore::ClearDefaultClass(int employeeId, int classId)
{
    return m_db.exec(QStringLiteral("delete from Attendance_EmployeeDefaultClass where intEmployeeID=? and "
                                    "intClassCategoryID=?"),
                     {employeeId, classId})
           > 0;
}

QHash<int, QHash<AttendanceStore::DayKey, bool>> AttendanceStore::Roster(const QDate &from, const QDate &to)
{
    QHash<int, QHash<DayKey, bool>> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intEmployeeID, intClassCategoryID, dtmDate, bitWork from "
                                            "Attendance_EmployeeClassDay where dtmDate>=? and dtmDate<? and ")
                                 + kStoreLiveClass + QStringLiteral(" and ") + kStoreLiveEmployee
                                 + QStringLiteral(" order by intID"),
                             {from, to});
    while (q.next()) {
        QHash<DayKey, bool> &rows = out[q.value(0).toInt()];
        const DayKey key(q.value(1).toInt(), storedDate(q.value(2)));
        // A row with bitWork 0 is kept as false rather than skipped, so callers can tell a day
        // switched off from a day with no roster row.
        if (!rows.contains(key))
            rows.insert(key, q.value(3).toInt() != 0);
    }
    return out;
}

bool AttendanceStore::ToggleRoster(int employeeId, int classId, const QDate &date)
{
    DbTransaction tx(m_db);
    QSqlQuery q = m_db.query(QStringLiteral("select intID, bitWork from Attendance_EmployeeClassDay where intEmployeeID=? "
                                            "and intClassCategoryID=? and dtmDate>=? and dtmDate<? order by intID limit 1"),
                             {employeeId, classId, date, date.addDays(1)});
    // There is no rule to invert here, unlike for work days: the first toggle inserts a working
    // row, the second sets it to 0, the third back to 1. The row stays until ClearRoster() deletes
    // it.
    bool works = true;
    if (q.next()) {
        works = q.value(1).toInt() == 0;
        m_db.exec(QStringLiteral("update Attendance_EmployeeClassDay set bitWork=? where intID=?"),
                  {works, q.value(0).toInt()});
    } else {
        m_db.exec(QStringLiteral("insert into Attendance_EmployeeClassDay (intEmployeeID, intClassCategoryID, dtmDate, "
                                 "bitWork) values (?, ?, ?, 1)"),
                  {employeeId, classId, storeDay(date)});
    }
    tx.commit();
    return works;
}

bool AttendanceStore::ClearRoster(int employeeId, int classId, const QDate &date)
{
    return m_db.exec(QStringLiteral("delete from Attendance_EmployeeClassDay where intEmployeeID=? and "
                                    "intClassCategoryID=? and dtmDate>=? and dtmDate<?"),
                     {employeeId, classId, date, date.addDays(1)})
           > 0;
}

} // namespace quellix
