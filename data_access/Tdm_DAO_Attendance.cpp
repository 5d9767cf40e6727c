// Attendance by shift class and roster: the classes an employee works on a
// day, the class day a punch belongs to, the punches with their results, the
// month lists of the attendance screens and the deductions of the wage sheet.
//
// Rows of a class that was deleted stay in the tables; every reader here
// looks only at classes that still exist.
#include "Tdm_DAO.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"

#include <QTime>

namespace quellix {

namespace {

// Both conditions name their column without a table prefix, so they fit only queries where that
// column is unambiguous. The joined queries below get the same effect from an inner join on
// Attendance_ClassCategory.
const QString kLiveClass = QStringLiteral("intClassCategoryID in (select intID from Attendance_ClassCategory)");
const QString kLiveEmployee = QStringLiteral("intEmployeeID in (select intID from Employee)");

// A class time as the class editor writes it ("HH:mm"); an empty text is
// midnight. Anything else that is no time raises.
QTime classTime(const QString &value)
{
    // A null or blank text ends up as midnight here, so a class with no times entered still has a
    // start and an end.
    const QString t = value.trimmed();
    if (t.isEmpty())
        return QTime(0, 0);
    // The single-letter fields take "9:00" as well as "09:00", and the second format admits
    // seconds. A value such as "24:00" fits neither and raises.
    for (const char *format : {"H:m", "H:m:s"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(value));
}

// Seconds are dropped and hours padded to two digits, which is what lets GetEmployeeClassesOfDay
// compare these texts as if they were times: "09:00" sorts before "17:00", where "9:00" would not.
QString hhmm(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// Stored dates are the day at 00:00, written with or without the time; a
// range from the day to the next finds both forms.
std::pair<QVariant, QVariant> dayRange(const QDate &day)
{
    // The second value is exclusive: callers must test with >= on the first and < on the second,
    // or rows of the next day would slip in.
    return {QVariant(day), QVariant(day.addDays(1))};
}

// The form in which RecordAttendancePunch writes dtmDate. Midnight of the day falls inside
// dayRange of that day, so the next punch finds the row again.
QVariant dayValue(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// The first day of a "yyyy-MM" month, so that month arithmetic cannot be bent by month lengths. A
// text of another form gives an invalid date.
QDate monthOf(const QString &yyyyMM)
{
    return QDate::fromString(yyyyMM + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

// Year first and month padded, so comparing two of these texts with < compares the months in time.
QString monthText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

// ---------------------------------------------------------------------------
// Classes and lists

void Tdm_DAO::GetNewAttendanceClassCode(QString &code)
{
    // Codes are whole numbers that grow past 99 ("100" follows "99"): the
    // largest is taken by value, since "99" sorts after "100" as text, and
    // the number is never cut, which would hand out a code in use.
    qlonglong largest = 0;
    // Tells an empty table, which starts at "01", from one that has codes, and lets the first code
    // read become the largest whatever its value.
    bool any = false;
    DaoCursor c = openWith(QStringLiteral("select vhrCode from Attendance_ClassCategory"), {});
    while (c.next()) {
        const QString value = c.value(0).toString();
        bool ok = false;
        // Surrounding blanks are ignored, but a single empty or non-numeric code stops the whole
        // search with an error, and code is then left unchanged.
        const qlonglong n = value.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        if (!any || n > largest)
            largest = n;
        any = true;
    }
    // Padding only fills up to two digits and leaves longer numbers whole: a largest code of "07"
    // gives "08", and "99" gives "100".
    code = any ? QString::number(largest + 1).rightJustified(2, QLatin1Char('0')) : QStringLiteral("01");
}

// When several classes are flagged the lowest intID wins, the same choice
// GetEmployeeDayWorkClasses makes for an employee without a class. With no flagged class the
// result is 0.
int Tdm_DAO::GetDefaultAttendanceClass()
{
    return scalarWith(QStringLiteral("select intID from Attendance_ClassCategory where bitDefaultClass<>0 "
                                     "order by intID limit 1"),
                      {}, 0)
        .toInt();
}

void Tdm_DAO::GetAttendanceClassList(PickList &list)
{
    // The codes are sorted by the database, not by value as in GetNewAttendanceClassCode. Each
    // entry shows code and name joined by a colon, with intID as its key.
    fillList(list, QStringLiteral("select intID, vhrCode, vhrName from Attendance_ClassCategory order by vhrCode"), {},
             [](DaoCursor &c) { return c.value(1).toString() + QLatin1Char(':') + c.value(2).toString(); });
}

// The numbers are stored values, not just list positions: RecordAttendancePunch writes 1, 2 and 3
// to intResult with the same meanings, so they must not be renumbered. Entries are added to
// whatever the list already holds.
void Tdm_DAO::GetAttendanceNatureList(PickList &list)
{
    list.append(QString::fromUtf8("正常"), 1);
    list.append(QString::fromUtf8("迟到"), 2);
    list.append(QString::fromUtf8("早退"), 3);
    list.append(QString::fromUtf8("旷工"), 4);
    list.append(QString::fromUtf8("事假"), 5);
    list.append(QString::fromUtf8("病假"), 6);
}

// The query passed in must use :dtmNow and return "yyyy-MM" texts in ascending order without
// duplicates, since both the check for the current month and the gap filling look only at
// neighbouring entries.
void Tdm_DAO::monthsFromNow(QStringList &list, const QString &sql)
{
    const QDateTime now = m_common->GetNow();
    QStringList months;
    {
        DaoCursor c = openWith(sql, {{QStringLiteral("dtmNow"), now}});
        while (c.next())
            months << c.value(0).toString();
    }
    const QString current = monthText(now.date());
    // The current month always leads, even with no rows left in it. This also covers a row dated
    // today at 00:00, which lies before dtmNow when that carries a time of day.
    if (months.isEmpty() || months.first() != current)
        months.prepend(current);
    // An unbroken run of months, so the screen can page through them.
    for (qsizetype i = 1; i < months.size(); ++i) {
        // With 2024-03, 2024-05 and 2024-07 in the list, 2024-04 goes in before 2024-05 and
        // 2024-06 before 2024-07. The loop reads the size anew each round, so a gap of several
        // months fills one month at a time, each inserted month being the base for the next.
        const QString next = monthText(monthOf(months.at(i - 1)).addMonths(1));
        if (next < months.at(i))
            months.insert(i, next);
    }
    list << months;
}

void Tdm_DAO::GetWorkDayMonthList(QStringList &list)
{
    // The first seven characters of the stored date are its "yyyy-MM" part. The ascending order is
    // required by monthsFromNow.
    monthsFromNow(list, QStringLiteral("select distinct substr(dtmDate, 1, 7) as m from Attendance_WorkDays "
                                       "where dtmDate>=:dtmNow and ")
                            + kLiveClass + QStringLiteral(" order by m"));
}

void Tdm_DAO::GetRosterMonthList(QStringList &list)
{
    // Roster rows belong to a person as well as a class, so a month whose rows all belong to
    // deleted employees is left out too.
    monthsFromNow(list, QStringLiteral("select distinct substr(dtmDate, 1, 7) as m from Attendance_EmployeeClassDay "
                                       "where dtmDate>=:dtmNow and ")
                            + kLiveClass + QStringLiteral(" and ") + kLiveEmployee + QStringLiteral(" order by m"));
}

void Tdm_DAO::GetAttendanceMonthList(QStringList &list)
{
    QStringList months;
    {
        // A month counts if it has punches or class results. The union drops duplicates, and the
        // final order applies to both halves, giving the newest month first. Gaps are not filled
        // here, unlike in monthsFromNow.
        DaoCursor c = openWith(QStringLiteral("select substr(dtmDate, 1, 7) as m from Attendance_EmployeeRecords where ")
                                   + kLiveClass + QStringLiteral(" and ") + kLiveEmployee
                                   + QStringLiteral(" union select substr(dtmDate, 1, 7) from "
                                                    "Attendance_EmployeeClassNature where ")
                                   + kLiveClass + QStringLiteral(" and ") + kLiveEmployee
                                   + QStringLiteral(" order by m desc"),
                               {});
        while (c.next())
            months << c.value(0).toString();
    }
    const QString current = monthText(m_common->GetNow().date());
    if (months.isEmpty()) {
        months << current;
    } else if (!months.contains(current)) {
        // Before the first older month; when every month is later, the
        // current one stays out.
        for (qsizetype i = 0; i < months.size(); ++i) {
            if (months.at(i) < current) {
                // With 2024-06 and 2024-03 listed and 2024-05 current, the result is 2024-06,
                // 2024-05, 2024-03.
                months.insert(i, current);
                // The older month has just moved one place on and would match again in the next
                // round, so without leaving here the loop would insert without end.
                break;
            }
        }
    }
    list << months;
}

// ---------------------------------------------------------------------------
// Classes of an employee

bool Tdm_DAO::classTimes(int classId, QString &startText, QString &endText)
{
    // The texts are handed out as stored, unparsed, because RecordAttendancePunch saves them as
    // the reference time. When the class does not exist, both outputs keep their former values.
    DaoCursor c = openWith(QStringLiteral("select vhrStartTime, vhrEndTime from Attendance_ClassCategory "
                                          "where intID=:intID limit 1"),
                           {{QStringLiteral("intID"), classId}});
    if (!c.next())
        return false;
    startText = c.value(0).toString();
    endText = c.value(1).toString();
    return true;
}

// Sources are asked in order of precedence: the roster of the date, then the employee's own
// classes, then the flagged default class. For the last two, the work-day plan and then the
// weekend flags decide whether the class works that day. An empty result means no work.
QList<int> Tdm_DAO::GetEmployeeDayWorkClasses(int employeeId, const QDate &date)
{
    const auto [from, to] = dayRange(date);
    // The roster of the date decides alone once it has any row.
    {
        QList<int> rostered;
        bool hasRoster = false;
        DaoCursor c = openWith(QStringLiteral("select a.intClassCategoryID, a.bitWork from Attendance_EmployeeClassDay a "
                                              "inner join Attendance_ClassCategory b on a.intClassCategoryID=b.intID "
                                              "where a.intEmployeeID=:intEmployeeID and a.dtmDate>=:dtmFrom and "
                                              "a.dtmDate<:dtmTo order by a.intID"),
                               {{QStringLiteral("intEmployeeID"), employeeId},
                                {QStringLiteral("dtmFrom"), from},
                                {QStringLiteral("dtmTo"), to}});
        while (c.next()) {
            // Set before bitWork is looked at, so a roster holding only rest rows returns an empty
            // list, a day off, instead of falling through to the default classes. Rows of deleted
            // classes are removed by the join and do not count as a roster.
            hasRoster = true;
            if (c.value(1).toInt() != 0)
                rostered << c.value(0).toInt();
        }
        if (hasRoster)
            return rostered;
    }

    struct Candidate
    {
        int id;
        bool restSaturday;
        bool restSunday;
    };
    QList<Candidate> candidates;
    {
        DaoCursor c = openWith(QStringLiteral("select b.intID, b.bitRestSaturday, b.bitRestSunday from "
                                              "Attendance_EmployeeDefaultClass a inner join Attendance_ClassCategory b "
                                              "on a.intClassCategoryID=b.intID where a.intEmployeeID=:intEmployeeID "
                                              "order by a.intID"),
                               {{QStringLiteral("intEmployeeID"), employeeId}});
        while (c.next())
            candidates << Candidate{c.value(0).toInt(), c.value(1).toInt() != 0, c.value(2).toInt() != 0};
    }
    // Only an employee with no existing class assigned gets the general default. One whose own
    // classes all rest on this day does not come here and stays off.
    if (candidates.isEmpty()) {
        DaoCursor c = openWith(QStringLiteral("select intID, bitRestSaturday, bitRestSunday from Attendance_ClassCategory "
                                              "where bitDefaultClass<>0 order by intID limit 1"),
                               {});
        if (c.next())
            candidates << Candidate{c.value(0).toInt(), c.value(1).toInt() != 0, c.value(2).toInt() != 0};
    }
    if (candidates.isEmpty())
        return {};

    QHash<int, bool> workDays;
    {
        DaoCursor c = openWith(QStringLiteral("select a.intClassCategoryID, a.bitWork from Attendance_WorkDays a "
                                              "inner join Attendance_ClassCategory b on a.intClassCategoryID=b.intID "
                                              "where a.dtmDate>=:dtmFrom and a.dtmDate<:dtmTo order by a.intID"),
                               {{QStringLiteral("dtmFrom"), from}, {QStringLiteral("dtmTo"), to}});
        while (c.next()) {
            const int id = c.value(0).toInt();
            // Should a class have several plan rows for the day, the one with the lowest intID
            // counts.
            if (!workDays.contains(id))
                workDays.insert(id, c.value(1).toInt() != 0);
        }
    }
    // Qt counts Monday as 1, so 6 is Saturday and 7 is Sunday.
    const int weekday = date.dayOfWeek();
    QList<int> result;
    for (const Candidate &k : candidates) {
        const auto planned = workDays.constFind(k.id);
        if (planned != workDays.constEnd()) {
            // A plan row settles the matter either way: a class that rests on Saturdays still
            // works on one planned with bitWork set, and a weekday planned without it is free. The
            // weekend flags are read only for classes with no plan row.
            if (*planned)
                result << k.id;
            continue;
        }
        if ((weekday == 6 && k.restSaturday) || (weekday == 7 && k.restSunday))
            continue;
        result << k.id;
    }
    return result;
}

QList<int> Tdm_DAO::GetEmployeeClassesOfDay(int employeeId, int beforeMin, const QDateTime &time, int afterMin)
{
    const QList<int> classes = GetEmployeeDayWorkClasses(employeeId, time.date());
    // Seconds are cut off, so a punch at 08:29:59 is compared as "08:29".
    const QString t = hhmm(time.time());
    QList<int> result;
    for (int id : classes) {
        QString startText;
        QString endText;
        // A class whose times cannot be found is kept in the list rather than filtered out.
        if (!classTimes(id, startText, endText)) {
            result << id;
            continue;
        }
        // Times of day as "HH:mm" texts, wrapping over midnight.
        const QString ws = hhmm(classTime(startText).addSecs(-qint64(beforeMin) * 60));
        const QString we = hhmm(classTime(endText).addSecs(qint64(afterMin) * 60));
        // A class from 09:00 to 17:00 with 30 minutes either side takes "08:30" up to but not
        // including "17:30". From 22:00 to 06:00 with 60 minutes, the bounds are "21:00" and
        // "07:00": ws is the larger, so "23:30" passes by the first test and "05:00" by the
        // second. Equal bounds take every time of day.
        const bool inWindow = ws < we ? (ws <= t && t < we) : (t >= ws || t < we);
        if (inWindow)
            result << id;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Punches

Tdm_DAO::PunchWindow Tdm_DAO::punchWindow(const QString &startText, const QString &endText, const QDateTime &time,
                                          int beforeMin, int afterMin)
{
    const QTime startTime = classTime(startText);
    const QTime endTime = classTime(endText);
    const QDate d = time.date();
    // The window is first laid out for the punch's own date, then tried one day earlier and one
    // day later. A class 22:00 to 06:00 with 60 minutes either side, punched on 2 May at 05:30,
    // misses the window opening 2 May 21:00 but fits the one opening 1 May 21:00, so its class day
    // is 1 May.
    PunchWindow w;
    w.start = QDateTime(d, startTime);
    w.end = QDateTime(d, endTime);
    // An end not after the start lies on the next day (equal: a whole day).
    // Compared as times, so "9:00" is before "17:00".
    if (endTime <= startTime)
        w.end = w.end.addDays(1);
    w.open = w.start.addSecs(-qint64(beforeMin) * 60);
    w.close = w.end.addSecs(qint64(afterMin) * 60);
    // Windows of neighbouring days must not overlap, or a punch would belong to two class days.
    // For 08:00 to 08:00 with 60 minutes before, the window closes at 07:00 the next day, ahead of
    // the class end, and a punch at 07:30 counts for the new day.
    if (w.close > w.open.addDays(1))
        w.close = w.open.addDays(1);

    w.day = d;
    // The window's closing minute still belongs to it (the review dialog
    // offers it as the clock-out), unless the window is a whole day and that
    // minute is the next window's opening.
    const bool closeIncluded = w.close < w.open.addDays(1);
    // The closing time matches only exactly: with a close of 17:30, a punch at 17:30:00 is inside
    // and one at 17:30:01 is not.
    const auto within = [&](const QDateTime &from, const QDateTime &to) {
        return from <= time && (time < to || (closeIncluded && time == to));
    };
    int shift = 0;
    if (within(w.open, w.close))
        shift = 0;
    else if (within(w.open.addDays(-1), w.close.addDays(-1)))
        shift = -1;
    else if (within(w.open.addDays(1), w.close.addDays(1)))
        shift = 1;
    else {
        // The day stays the punch's own date and the times stay unshifted, so callers must check
        // the state before relying on them.
        w.state = OutsideWindow;
        return w;
    }
    // All five values move together, so that start and end belong to the returned class day.
    // RecordAttendancePunch measures lateness and early leaving from them. The later shift of one
    // day serves a class starting at 00:30 with 60 minutes before: a punch at 23:45 counts for the
    // next day.
    w.day = d.addDays(shift);
    w.start = w.start.addDays(shift);
    w.end = w.end.addDays(shift);
    w.open = w.open.addDays(shift);
    w.close = w.close.addDays(shift);
    // The exact start already counts as work time and the exact end no longer does, so a punch at
    // the very end of the class falls in the off-duty window.
    if (w.start <= time && time < w.end)
        w.state = InWorkTime;
    else if (w.open <= time && time < w.start)
        w.state = InOnDutyWindow;
    else if (within(w.end, w.close))
        w.state = InOffDutyWindow;
    else
        w.state = OutsideWindow;
    return w;
}

// Gives the class day without recording anything. A day is returned even for a punch outside every
// window, so state has to be read with it. A class text that is no time raises.
QDate Tdm_DAO::GetClassDayOfTime(const QString &startText, const QString &endText, const QDateTime &time,
                                 int beforeMin, int afterMin, int &state)
{
    const PunchWindow w = punchWindow(startText, endText, time, beforeMin, afterMin);
    state = w.state;
    return w.day;
}

void Tdm_DAO::RecordAttendancePunch(int employeeId, int classId, const QDateTime &time, int beforeMin, int afterMin,
                                    QDate &day, QString &msg, bool &abnormal, bool &done)
{
    // Set before anything can raise, so a caller that catches the exception finds the punch marked
    // as abnormal and not done.
    abnormal = true;
    done = false;
    QString startText;
    QString endText;
    // A punch on a class that is gone would be kept where no screen ever
    // shows it.
    if (!classTimes(classId, startText, endText))
        throw Exception(QString::fromUtf8("[班次]信息不存在！"));
    const PunchWindow w = punchWindow(startText, endText, time, beforeMin, afterMin);
    // Handed out before the window check, so the caller has a day even when the punch is refused.
    day = w.day;
    if (w.state == OutsideWindow)
        throw Exception(QString::fromUtf8("未在考勤时间段内"));

    // Zero stands for no row yet. If a kind has several rows, the one with the lowest intID is
    // used and the others are left alone.
    int onDutyRow = 0;
    int offDutyRow = 0;
    {
        const auto [from, to] = dayRange(day);
        DaoCursor c = openWith(QStringLiteral("select intID, intType from Attendance_EmployeeRecords where "
                                              "dtmDate>=:dtmFrom and dtmDate<:dtmTo and "
                                              "intClassCategoryID=:intClassCategoryID and intEmployeeID=:intEmployeeID "
                                              "order by intID"),
                               {{QStringLiteral("dtmFrom"), from},
                                {QStringLiteral("dtmTo"), to},
                                {QStringLiteral("intClassCategoryID"), classId},
                                {QStringLiteral("intEmployeeID"), employeeId}});
        while (c.next()) {
            const int type = c.value(1).toInt();
            if (type == 1 && onDutyRow == 0)
                onDutyRow = c.value(0).toInt();
            else if (type == 2 && offDutyRow == 0)
                offDutyRow = c.value(0).toInt();
        }
    }

    // Once on duty, a punch outside the on-duty window is an off-duty punch.
    const bool offDuty = onDutyRow != 0 && w.state != InOnDutyWindow;
    // The first punch of a class day is an on-duty punch wherever it falls: for a class 09:00 to
    // 17:00, a first punch at 17:10 is recorded as late by 8 hours 10 minutes, not as leaving. The
    // next one outside the on-duty window is then the off-duty punch.
    int result = 0;
    if (offDuty && w.state == InOffDutyWindow) {
        result = 1;
        msg = QString::fromUtf8("正常下班");
        abnormal = false;
    } else if (offDuty) {
        // Measured to the class's own end: for a class over midnight the end
        // lies on the next day, not on the punch's date.
        result = 3;
        msg = Format(QString::fromUtf8("早退 %s"), {Tvx_DateTimeTools::ElapsedText(time, w.end)});
    } else if (w.state == InOnDutyWindow) {
        result = 1;
        msg = QString::fromUtf8("正常上班");
        abnormal = false;
    } else {
        result = 2;
        msg = Format(QString::fromUtf8("迟到 %s"), {Tvx_DateTimeTools::ElapsedText(w.start, time)});
    }

    // A class day thus keeps one row per kind, and a later punch overwrites the earlier: leaving
    // at 16:00 stores result 3, and a punch at 17:05 turns the same row into result 1. An existing
    // on-duty row is touched only by another punch in the on-duty window.
    const int row = offDuty ? offDutyRow : onDutyRow;
    if (row == 0) {
        // dtmDate takes the class day while dtmTime keeps the real moment, so the two dates differ
        // for a punch after midnight on a night class. The reference time and range are saved with
        // the row, as the class may be edited later.
        execWith(QStringLiteral("insert into Attendance_EmployeeRecords (dtmDate, intClassCategoryID, intEmployeeID, "
                                "intType, vhrRefTime, intRangeMinute, dtmTime, intResult) values (:dtmDate, "
                                ":intClassCategoryID, :intEmployeeID, :intType, :vhrRefTime, :intRangeMinute, :dtmTime, "
                                ":intResult)"),
                 {{QStringLiteral("dtmDate"), dayValue(day)},
                  {QStringLiteral("intClassCategoryID"), classId},
                  {QStringLiteral("intEmployeeID"), employeeId},
                  {QStringLiteral("intType"), offDuty ? 2 : 1},
                  {QStringLiteral("vhrRefTime"), offDuty ? endText : startText},
                  {QStringLiteral("intRangeMinute"), offDuty ? afterMin : beforeMin},
                  {QStringLiteral("dtmTime"), time},
                  {QStringLiteral("intResult"), result}});
    } else if (offDuty) {
        // The off-duty row follows the class's current end at every punch.
        execWith(QStringLiteral("update Attendance_EmployeeRecords set vhrRefTime=:vhrRefTime, "
                                "intRangeMinute=:intRangeMinute, dtmTime=:dtmTime, intResult=:intResult "
                                "where intID=:intID"),
                 {{QStringLiteral("vhrRefTime"), endText},
                  {QStringLiteral("intRangeMinute"), afterMin},
                  {QStringLiteral("dtmTime"), time},
                  {QStringLiteral("intResult"), result},
                  {QStringLiteral("intID"), row}});
    } else {
        // The on-duty row keeps the reference it was made with.
        execWith(QStringLiteral("update Attendance_EmployeeRecords set dtmTime=:dtmTime, intResult=:intResult "
                                "where intID=:intID"),
                 {{QStringLiteral("dtmTime"), time}, {QStringLiteral("intResult"), result}, {QStringLiteral("intID"), row}});
    }
    // Reached only when the row was written; an exception on the way leaves done false.
    done = true;
}

// ---------------------------------------------------------------------------
// Deductions

double Tdm_DAO::deductionSum(int employeeId, int classId, const QDate &startDate, const QDate &endDate)
{
    // Class 0 sums every class still kept.
    return scalarWith(QStringLiteral("select ifnull(sum(decDecMoney), 0) from Attendance_EmployeeClassNature where "
                                     "intEmployeeID=:intEmployeeID and dtmDate>=:dtmSDate and dtmDate<:dtmEDate and "
                                     "(:intClassCate=0 or intClassCategoryID=:intClassCate) and ")
                          + kLiveClass,
                      {{QStringLiteral("intEmployeeID"), employeeId},
                       {QStringLiteral("dtmSDate"), startDate},
                       {QStringLiteral("dtmEDate"), endDate},
                       {QStringLiteral("intClassCate"), classId}},
                      0.0)
        .toDouble();
}

// The range is half open: for the whole of May, pass 1 May and 1 June, since rows dated endDate
// are not summed. The same holds for GetEmployeeDeduction.
double Tdm_DAO::GetEmployeeClassDeduction(int employeeId, int classId, const QDate &startDate, const QDate &endDate)
{
    // Class 0 means every class to deductionSum, so an id that names no class must be stopped
    // here, or the employee's full total would be returned for it.
    return classId > 0 ? deductionSum(employeeId, classId, startDate, endDate) : 0.0;
}

double Tdm_DAO::GetEmployeeDeduction(int employeeId, const QDate &startDate, const QDate &endDate)
{
    // Deductions booked on a class that has since been deleted are not part of this total, so it
    // can drop when a class is removed.
    return deductionSum(employeeId, 0, startDate, endDate);
}

} // namespace quellix
