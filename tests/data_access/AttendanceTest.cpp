/*
 * Runs the attendance side of the data access object against rows which each test inserts itself.
 * A punch is first placed on a class day and in a zone of that class, then stored as an on-duty or
 * off-duty row with a message saying how late or early it was. Other tests cover which classes an
 * employee works on a date, the lists of codes and months, and the sums of deductions. Tests that
 * depend on the current month set m_common.now before they ask for a list.
 */
#include "DaoFixture.h"

#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// 2026-01-05 is a Monday.
const QDate kMonday(2026, 1, 5);
// The Saturday and Sunday below are the weekend just before kMonday, not the one after this
// Wednesday.
const QDate kWednesday(2026, 1, 7);
const QDate kSaturday(2026, 1, 3);
const QDate kSunday(2026, 1, 4);

QDateTime at(const QDate &day, int h, int m)
{
    return QDateTime(day, QTime(h, m));
}

} // namespace

// The helpers write table rows directly and check nothing, so a test can also refer to a class or
// employee that does not exist.
class AttendanceTest : public DaoTest
{
protected:
    // The returned value serves as the class id in the other helpers. A class rests on Saturday
    // and Sunday unless the caller says otherwise, so a test that expects weekend work must pass
    // false or add a work-day row.
    int addClass(const QString &code, const QString &start, const QString &end, bool isDefault = false,
                 bool restSaturday = true, bool restSunday = true)
    {
        return insert(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, "
                                     "bitDefaultClass, bitRestSaturday, bitRestSunday) values (?, ?, ?, ?, ?, ?, ?)"),
                      {code, QStringLiteral("班") + code, start, end, isDefault, restSaturday, restSunday});
    }
    int addEmployee(const QString &code)
    {
        return insert(QStringLiteral("insert into Employee (vhrCode, vhrName) values (?, ?)"), {code, code});
    }
    void addDefault(int employee, int cls)
    {
        insert(QStringLiteral("insert into Attendance_EmployeeDefaultClass (intEmployeeID, intClassCategoryID) "
                              "values (?, ?)"),
               {employee, cls});
    }
    // The day is stored as midnight of that date. The work flag matters as much as the row: a row
    // with false still counts as a roster, but gives no class to work.
    void addRoster(int employee, int cls, const QDate &day, bool work)
    {
        insert(QStringLiteral("insert into Attendance_EmployeeClassDay (intEmployeeID, intClassCategoryID, dtmDate, "
                              "bitWork) values (?, ?, ?, ?)"),
               {employee, cls, QDateTime(day, QTime(0, 0)), work});
    }
    void addWorkDay(int cls, const QDate &day, bool work)
    {
        insert(QStringLiteral("insert into Attendance_WorkDays (intClassCategoryID, dtmDate, bitWork) values (?, ?, ?)"),
               {cls, QDateTime(day, QTime(0, 0)), work});
    }
    // Day and money are variants so that a test can store date text without a time, or a null
    // amount.
    void addNature(int employee, int cls, const QVariant &day, const QVariant &money)
    {
        insert(QStringLiteral("insert into Attendance_EmployeeClassNature (intEmployeeID, intClassCategoryID, dtmDate, "
                              "decDecMoney) values (?, ?, ?, ?)"),
               {employee, cls, day, money});
    }
};

// State 0 is outside the window, 2 the allowance before the start, 1 the class itself and 3 the
// allowance after the end. The start belongs to the class and the end to the allowance after it:
// for 08:00-17:00, 08:00 gives 1 and 17:00 gives 3. Outside the window the day returned is the
// punch's own date.
TEST_F(AttendanceTest, ClassDayAndZoneOfAPunch)
{
    struct Case
    {
        const char *start;
        const char *end;
        int before;
        int after;
        QDateTime time;
        QDate day;
        int state;
    };
    const QDate d = kMonday;
    // For 22:00-06:00 with 60 minutes either side, the window runs from 21:00 to 07:00 next
    // morning, so 05:30 on Monday gives Sunday and state 1. For 08:00-17:00 with 600 and 900
    // minutes, it opens at 22:00 the evening before and is cut at 22:00 of the day itself. That is
    // why 21:00 still falls after the class, while 23:00 already falls before the next day's
    // class.
    const Case cases[] = {
        // A day class 08:00-17:00 with an hour either side.
        {"08:00", "17:00", 60, 60, at(d, 6, 59), d, 0},
        {"08:00", "17:00", 60, 60, at(d, 7, 0), d, 2},
        {"08:00", "17:00", 60, 60, at(d, 7, 30), d, 2},
        {"08:00", "17:00", 60, 60, at(d, 8, 0), d, 1},
        {"08:00", "17:00", 60, 60, at(d, 16, 59), d, 1},
        {"08:00", "17:00", 60, 60, at(d, 17, 0), d, 3},
        {"08:00", "17:00", 60, 60, at(d, 17, 59), d, 3},
        // The window's closing minute still belongs to it.
        {"08:00", "17:00", 60, 60, at(d, 18, 0), d, 3},
        {"08:00", "17:00", 60, 60, at(d, 18, 1), d, 0},
        // A night class 22:00-06:00: the morning belongs to the evening before.
        {"22:00", "06:00", 60, 60, at(d, 20, 59), d, 0},
        {"22:00", "06:00", 60, 60, at(d, 21, 0), d, 2},
        {"22:00", "06:00", 60, 60, at(d, 22, 0), d, 1},
        {"22:00", "06:00", 60, 60, at(d, 23, 59), d, 1},
        {"22:00", "06:00", 60, 60, at(d, 5, 30), d.addDays(-1), 1},
        {"22:00", "06:00", 60, 60, at(d, 6, 0), d.addDays(-1), 3},
        {"22:00", "06:00", 60, 60, at(d, 6, 59), d.addDays(-1), 3},
        {"22:00", "06:00", 60, 60, at(d, 7, 0), d.addDays(-1), 3},
        {"22:00", "06:00", 60, 60, at(d, 7, 1), d, 0},
        // A class starting after midnight takes a punch of the evening before.
        {"00:30", "08:00", 60, 0, at(d, 23, 45), d.addDays(1), 2},
        // Equal start and end: a class of a whole day; the window is cut to a day.
        {"09:00", "09:00", 15, 30, at(d, 8, 50), d, 2},
        {"09:00", "09:00", 15, 30, at(d, 10, 0), d, 1},
        {"09:00", "09:00", 15, 30, at(d, 8, 44), d.addDays(-1), 1},
        // A window of a whole day: its closing minute is the next one's opening.
        {"09:00", "09:00", 15, 30, at(d, 8, 45), d, 2},
        // Allowances longer than a day are cut to a day from the window's opening.
        {"08:00", "17:00", 600, 900, at(d, 21, 0), d, 3},
        {"08:00", "17:00", 600, 900, at(d, 23, 0), d.addDays(1), 2},
        // Times written without a leading zero still order as times.
        {"9:00", "17:00", 0, 0, at(d, 12, 0), d, 1},
        // Empty texts count as midnight.
        {"", "", 0, 0, at(d, 12, 0), d, 1},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a call that leaves the state unset fails the comparison.
        int state = -1;
        const QDate day = m_dao->GetClassDayOfTime(QString::fromUtf8(c.start), QString::fromUtf8(c.end), c.time,
                                                   c.before, c.after, state);
        const std::string what = std::string(c.start) + "-" + c.end + " at " + c.time.toString().toStdString();
        EXPECT_EQ(day, c.day) << what;
        EXPECT_EQ(state, c.state) << what;
    }
    // Only empty text stands for midnight; text that cannot be read as a time raises an error
    // instead of counting as zero.
    int state = 0;
    EXPECT_THROW(m_dao->GetClassDayOfTime(QStringLiteral("8点"), QStringLiteral("17:00"), at(d, 9, 0), 0, 0, state),
                 EConvertError);
}

// The first punch of a class day fills the on-duty row (type 1) and later ones the off-duty row
// (type 2), unless they fall in the allowance before the start. Result 1 is normal, 2 late and 3
// early.
TEST_F(AttendanceTest, PunchesOfADayClass)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    struct Step
    {
        int employee;
        QDateTime time;
        int type;
        int result;
        const char *msg;
        bool abnormal;
    };
    const QDate d = kMonday;
    // The order matters, since each punch meets the rows left by the ones before it for the same
    // employee. Employee 2 leaves at 09:35, which is 7 hours 25 minutes before 17:00. Employee 3
    // first appears at 17:10, 9 hours 10 minutes after 08:00. Exactly 60 minutes is still written
    // in minutes.
    const Step steps[] = {
        {1, at(d, 7, 30), 1, 1, "正常上班", false},
        {1, at(d, 16, 0), 2, 3, "早退 60分", true},
        {1, at(d, 17, 30), 2, 1, "正常下班", false},
        {1, at(d, 17, 45), 2, 1, "正常下班", false},
        // Back inside the on-duty window: the on-duty row is rewritten.
        {1, at(d, 7, 50), 1, 1, "正常上班", false},
        {2, at(d, 8, 20), 1, 2, "迟到 20分", true},
        {2, at(d, 9, 35), 2, 3, "早退 7时25分", true},
        // The first punch in the off-duty window is a late arrival.
        {3, at(d, 17, 10), 1, 2, "迟到 9时10分", true},
    };
    // The output variables are new for each step, so a value left by the previous punch cannot
    // satisfy a check.
    for (const Step &s : steps) {
        QDate day;
        QString msg;
        bool abnormal = false;
        bool done = false;
        m_dao->RecordAttendancePunch(s.employee, cls, s.time, 60, 60, day, msg, abnormal, done);
        const std::string what = std::to_string(s.employee) + " at " + s.time.toString().toStdString();
        EXPECT_TRUE(done) << what;
        EXPECT_EQ(day, d) << what;
        EXPECT_EQ(msg, QString::fromUtf8(s.msg)) << what;
        EXPECT_EQ(abnormal, s.abnormal) << what;
        // The query leaves out the date and the class, so the second next() would also find a
        // stray row stored under another day.
        QSqlQuery q = m_db->query(QStringLiteral("select intResult, dtmTime, dtmDate from Attendance_EmployeeRecords "
                                                 "where intEmployeeID=? and intType=?"),
                                  {s.employee, s.type});
        ASSERT_TRUE(q.next()) << what;
        EXPECT_EQ(q.value(0).toInt(), s.result) << what;
        EXPECT_EQ(q.value(1).toString(), s.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << what;
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("2026-01-05 00:00:00")) << what;
        EXPECT_FALSE(q.next()) << what << ": one row per kind";
    }
    // Eight punches leave five rows: two each for employees 1 and 2, and one for employee 3, who
    // has only an arrival.
    EXPECT_EQ(count(QStringLiteral("Attendance_EmployeeRecords")), 5);
    // Each row keeps the reference and allowance of its kind.
    EXPECT_EQ(count(QStringLiteral("Attendance_EmployeeRecords"),
                    QStringLiteral("intType=1 and vhrRefTime='08:00' and intRangeMinute=60")),
              3);
    EXPECT_EQ(count(QStringLiteral("Attendance_EmployeeRecords"),
                    QStringLiteral("intType=2 and vhrRefTime='17:00' and intRangeMinute=60")),
              2);
}

// The end time lies on the day after the class day, so early leaving has to be measured across
// midnight.
TEST_F(AttendanceTest, PunchesOfANightClassMeasureToTheNextMorning)
{
    const int cls = addClass(QStringLiteral("02"), QStringLiteral("22:00"), QStringLiteral("06:00"));
    struct Step
    {
        QDateTime time;
        int type;
        int result;
        const char *msg;
    };
    const QDate d = kMonday;
    // All four punches belong to Monday's class, even the two made on Tuesday morning. At 23:00
    // there are 7 hours left until 06:00, and the message drops the minutes when they are zero.
    // Each later departure replaces the one before, until 06:30 turns the result to normal.
    const Step steps[] = {
        {at(d, 21, 30), 1, 1, "正常上班"},
        // Leaving before midnight is early by the time to 06:00 next morning.
        {at(d, 23, 0), 2, 3, "早退 7时"},
        {at(d.addDays(1), 5, 30), 2, 3, "早退 30分"},
        {at(d.addDays(1), 6, 30), 2, 1, "正常下班"},
    };
    for (const Step &s : steps) {
        QDate day;
        QString msg;
        bool abnormal = false;
        bool done = false;
        m_dao->RecordAttendancePunch(7, cls, s.time, 60, 60, day, msg, abnormal, done);
        const std::string what = s.time.toString().toStdString();
        EXPECT_EQ(day, d) << what;
        EXPECT_EQ(msg, QString::fromUtf8(s.msg)) << what;
        // Filtering by type alone is enough here, because employee 7 is the only one with rows
        // while the loop runs.
        EXPECT_EQ(m_db->scalar(QStringLiteral("select intResult from Attendance_EmployeeRecords where intType=?"),
                               {s.type})
                      .toInt(),
                  s.result)
            << what;
    }
    EXPECT_EQ(count(QStringLiteral("Attendance_EmployeeRecords")), 2);

    // A late arrival after midnight counts from 22:00 of the class day.
    QDate day;
    QString msg;
    bool abnormal = false;
    bool done = false;
    // Employee 8 has no row yet, so this punch counts as the arrival. It is made at 00:15 on
    // Monday and belongs to the class of Sunday evening, which makes it 135 minutes late.
    m_dao->RecordAttendancePunch(8, cls, at(d, 0, 15), 60, 60, day, msg, abnormal, done);
    EXPECT_EQ(day, d.addDays(-1));
    EXPECT_EQ(msg, QStringLiteral("迟到 2时15分"));
}

TEST_F(AttendanceTest, APunchOutsideTheWindowOrOnAMissingClassWritesNothing)
{
    const int cls = addClass(QStringLiteral("02"), QStringLiteral("22:00"), QStringLiteral("06:00"));
    struct Case
    {
        int cls;
        const char *error;
    };
    // Noon lies outside the night window of 21:00 to 07:00. The second id belongs to no class, so
    // that call fails before any window matters.
    const Case cases[] = {{cls, "未在考勤时间段内"}, {cls + 100, "[班次]信息不存在！"}};
    for (const Case &c : cases) {
        QDate day;
        QString msg;
        // Both flags start at the opposite of what is expected. The checks after the catch
        // therefore show that the call sets them even though it ends in an exception.
        bool abnormal = false;
        bool done = true;
        try {
            m_dao->RecordAttendancePunch(1, c.cls, at(kMonday, 12, 0), 60, 60, day, msg, abnormal, done);
            ADD_FAILURE() << c.error;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        EXPECT_TRUE(abnormal);
        EXPECT_FALSE(done);
    }
    EXPECT_EQ(count(QStringLiteral("Attendance_EmployeeRecords")), 0);
}

// Three sources decide, in this order: the roster rows of the date, the employee's own default
// classes, and the shop's default class. Rest days are then applied to each default class, by its
// work-day row if there is one, otherwise by its weekend flags.
TEST_F(AttendanceTest, ClassesOfAnEmployeeOnADay)
{
    // A: the shop's default, rests at weekends; B works Saturdays; C rests.
    const int a = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"), true);
    const int b = addClass(QStringLiteral("02"), QStringLiteral("09:00"), QStringLiteral("18:00"), false, false, true);
    const int c = addClass(QStringLiteral("03"), QStringLiteral("22:00"), QStringLiteral("06:00"));
    // No class has this id, so rows that use it stand for a class deleted while its references
    // stayed behind.
    const int gone = c + 100;
    addDefault(2, b);
    addDefault(2, c);
    addDefault(5, gone);
    // Work-day rows count only for their own class. This Sunday row brings class A to work but
    // leaves employee 2, who has B and C, without a class that day.
    addWorkDay(a, kSunday, true);
    addWorkDay(a, kWednesday, false);
    addWorkDay(c, kSaturday, true);
    addRoster(3, b, kMonday, true);
    addRoster(3, c, kMonday, false);
    addRoster(4, a, kMonday, false);
    addRoster(6, gone, kMonday, true);

    struct Case
    {
        int employee;
        QDate date;
        QList<int> classes;
    };
    // Employee 2 gets both classes on Saturday for different reasons: B does not rest on
    // Saturdays, and C has a work-day row for that date. The lists are compared in order as well
    // as in content.
    const Case cases[] = {
        {1, kMonday, {a}},
        {1, kSaturday, {}},
        {1, kSunday, {a}},  // a work-day row beats the weekend rest
        {1, kWednesday, {}}, // a work-day row can rest a weekday
        {2, kMonday, {b, c}},
        {2, kSaturday, {b, c}},
        {2, kSunday, {}},
        {3, kMonday, {b}},   // the roster decides alone
        {3, kMonday.addDays(1), {a}}, // other days follow the defaults
        {4, kMonday, {}},    // a roster with no working row: nothing, not the default
        {5, kMonday, {a}},   // a deleted default class does not count: the shop's default
        {6, kMonday, {a}},   // a roster row of a deleted class is no roster
    };
    for (const Case &k : cases)
        EXPECT_EQ(m_dao->GetEmployeeDayWorkClasses(k.employee, k.date), k.classes)
            << k.employee << " on " << k.date.toString().toStdString();

    // With the shop's default gone, employee 1 has neither roster nor own classes, and the result
    // is an empty list, not an error.
    m_db->exec(QStringLiteral("update Attendance_ClassCategory set bitDefaultClass=0"));
    EXPECT_TRUE(m_dao->GetEmployeeDayWorkClasses(1, kMonday).isEmpty());
}

// The window is half open here: at 18:00 the day class is no longer listed, and at 07:00 only the
// day class is, although the night window closes in that minute. GetClassDayOfTime in the earlier
// table still counts the closing minute.
TEST_F(AttendanceTest, ClassesWhoseWindowHoldsThePunch)
{
    const int day = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    const int night = addClass(QStringLiteral("02"), QStringLiteral("22:00"), QStringLiteral("06:00"));
    addDefault(1, day);
    addDefault(1, night);
    struct Case
    {
        QDateTime time;
        QList<int> classes;
    };
    // At 06:30 on Monday the night class is found although it began on Sunday evening, a rest day
    // for it. On Saturday noon the time fits the day class, but both classes rest, so the list is
    // empty.
    const Case cases[] = {
        {at(kMonday, 6, 30), {night}}, {at(kMonday, 7, 0), {day}},        {at(kMonday, 12, 0), {day}},
        {at(kMonday, 18, 0), {}},      {at(kMonday, 21, 0), {night}},     {at(kMonday, 23, 59), {night}},
        {at(kSaturday, 12, 0), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m_dao->GetEmployeeClassesOfDay(1, 60, c.time, 60), c.classes) << c.time.toString().toStdString();
}

// The next code is the highest existing number plus one, padded to at least two digits. Codes are
// compared as numbers: as text "9" would sort after "10", and the third case would not give 11.
TEST_F(AttendanceTest, NewClassCodesGrowPastTwoDigitsWithoutWrapping)
{
    struct Case
    {
        QStringList codes;
        const char *next;
    };
    const Case cases[] = {
        {{}, "01"},
        {{QStringLiteral("01"), QStringLiteral("07")}, "08"},
        {{QStringLiteral("9"), QStringLiteral("10")}, "11"},
        {{QStringLiteral("99")}, "100"},
        {{QStringLiteral("100"), QStringLiteral("99")}, "101"},
    };
    for (const Case &c : cases) {
        // Each case needs an empty table, otherwise the higher codes of the case before would
        // decide the result.
        m_db->exec(QStringLiteral("delete from Attendance_ClassCategory"));
        for (const QString &code : c.codes)
            addClass(code, QStringLiteral("08:00"), QStringLiteral("17:00"));
        QString code;
        m_dao->GetNewAttendanceClassCode(code);
        EXPECT_EQ(code, QString::fromUtf8(c.next)) << c.codes.join(QLatin1Char(',')).toStdString();
    }
    // A single code that is not a number is enough to make the call fail, even beside the numeric
    // codes left by the last case.
    addClass(QStringLiteral("A1"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    QString code;
    EXPECT_THROW(m_dao->GetNewAttendanceClassCode(code), EConvertError);
}

TEST_F(AttendanceTest, ClassAndNatureLists)
{
    // Zero means that no class is marked as default.
    EXPECT_EQ(m_dao->GetDefaultAttendanceClass(), 0);
    // The class with the higher code is inserted first, so the list below shows that the order
    // follows the code and not the order of insertion.
    const int b = addClass(QStringLiteral("02"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const int a = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    EXPECT_EQ(m_dao->GetDefaultAttendanceClass(), b);

    PickList list;
    // The list is filled by appending, so an entry the caller put in beforehand stays at the top.
    list.append(QStringLiteral("00:全部班次"), 0);
    m_dao->GetAttendanceClassList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("00:全部班次"), QStringLiteral("01:班01"), QStringLiteral("02:班02")}));
    EXPECT_EQ(list.ids(), (QList<int>{0, a, b}));

    PickList natures;
    m_dao->GetAttendanceNatureList(natures);
    EXPECT_EQ(natures.texts(), (QStringList{QStringLiteral("正常"), QStringLiteral("迟到"), QStringLiteral("早退"),
                                            QStringLiteral("旷工"), QStringLiteral("事假"), QStringLiteral("病假")}));
    // The first three ids are the same numbers that a punch stores in intResult: normal, late and
    // early.
    EXPECT_EQ(natures.ids(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AttendanceTest, WorkDayAndRosterMonthsRunFromNowWithoutGaps)
{
    // The lists start at the month of this fixed time, so the expected months do not depend on the
    // day the test runs.
    m_common.now = at(QDate(2026, 1, 10), 10, 0);
    // The existing entry shows that months are appended, and that the current month is added even
    // with no rows in the table.
    QStringList months{QStringLiteral("keep")};
    m_dao->GetWorkDayMonthList(months);
    EXPECT_EQ(months, (QStringList{QStringLiteral("keep"), QStringLiteral("2026-01")}));

    const int cls = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    addWorkDay(cls, QDate(2025, 12, 1), true);  // past
    addWorkDay(cls, QDate(2026, 1, 20), true);
    // A row that marks a rest day still extends the list. April is the last month with a row of an
    // existing class, so February and March are filled in although they have none.
    addWorkDay(cls, QDate(2026, 4, 3), false);
    addWorkDay(cls + 100, QDate(2026, 9, 1), true); // a deleted class
    months.clear();
    m_dao->GetWorkDayMonthList(months);
    EXPECT_EQ(months, (QStringList{QStringLiteral("2026-01"), QStringLiteral("2026-02"), QStringLiteral("2026-03"),
                                   QStringLiteral("2026-04")}));

    const int employee = addEmployee(QStringLiteral("E1"));
    addRoster(employee, cls, QDate(2026, 3, 2), true);
    addRoster(employee, cls, QDate(2026, 5, 2), false);
    // Both the employee and the class of a roster row must exist for it to count; without that
    // rule the list would run on to August.
    addRoster(employee + 100, cls, QDate(2026, 8, 2), true); // a deleted employee
    months.clear();
    m_dao->GetRosterMonthList(months);
    EXPECT_EQ(months, (QStringList{QStringLiteral("2026-01"), QStringLiteral("2026-02"), QStringLiteral("2026-03"),
                                   QStringLiteral("2026-04"), QStringLiteral("2026-05")}));
}

// Unlike the two lists before, this one names only months that have rows, apart from the current
// one. Months come from both the nature rows and the punch records.
TEST_F(AttendanceTest, AttendanceMonthsNewestFirstWithTheCurrentMonthInItsPlace)
{
    m_common.now = at(QDate(2026, 1, 10), 10, 0);
    QStringList months;
    m_dao->GetAttendanceMonthList(months);
    EXPECT_EQ(months, QStringList{QStringLiteral("2026-01")});

    const int cls = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    const int employee = addEmployee(QStringLiteral("E1"));
    addNature(employee, cls, QStringLiteral("2026-03-02 00:00:00"), 1.0);
    months.clear();
    m_dao->GetAttendanceMonthList(months);
    EXPECT_EQ(months, QStringList{QStringLiteral("2026-03")}) << "only later months: the current one stays out";

    // Two rows in December give one entry, and the June row drops out because its class does not
    // exist. Now that there are older months, January takes its place between March and December.
    insert(QStringLiteral("insert into Attendance_EmployeeRecords (dtmDate, intClassCategoryID, intEmployeeID, intType) "
                          "values ('2025-11-03 00:00:00', ?, ?, 1), ('2025-12-03 00:00:00', ?, ?, 1), "
                          "('2025-12-04 00:00:00', ?, ?, 2), ('2025-06-04 00:00:00', ?, ?, 1)"),
           {cls, employee, cls, employee, cls, employee, cls + 100, employee});
    months.clear();
    m_dao->GetAttendanceMonthList(months);
    EXPECT_EQ(months, (QStringList{QStringLiteral("2026-03"), QStringLiteral("2026-01"), QStringLiteral("2025-12"),
                                   QStringLiteral("2025-11")}));
}

// The period includes its first day and excludes its last, so the 7.0 on 1 February is left out
// while the 5.5 on 1 January counts.
TEST_F(AttendanceTest, DeductionsOverAPeriod)
{
    const int a = addClass(QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("17:00"));
    const int b = addClass(QStringLiteral("02"), QStringLiteral("22:00"), QStringLiteral("06:00"));
    addNature(1, a, QStringLiteral("2026-01-01 00:00:00"), 5.5);
    addNature(1, b, QStringLiteral("2026-01-31 00:00:00"), 3.0);
    addNature(1, b, QStringLiteral("2026-01-20"), 0.25); // written without the time
    // A null amount adds nothing and does not turn the whole sum into null.
    addNature(1, a, QStringLiteral("2026-01-21 00:00:00"), QVariant());
    addNature(1, a, QStringLiteral("2026-02-01 00:00:00"), 7.0);
    addNature(1, b + 100, QStringLiteral("2026-01-05 00:00:00"), 100.0); // a deleted class
    addNature(2, a, QStringLiteral("2026-01-05 00:00:00"), 9.0);
    const QDate from(2026, 1, 1);
    const QDate to(2026, 2, 1);
    // The sum is 5.5 + 3.0 + 0.25 = 8.75. The 100.0 of the missing class and the 9.0 of employee 2
    // stay out.
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeDeduction(1, from, to), 8.75);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeClassDeduction(1, a, from, to), 5.5);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeClassDeduction(1, b, from, to), 3.25);
    // An employee or a period without rows gives zero.
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeDeduction(3, from, to), 0.0);
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeClassDeduction(1, a, QDate(2025, 1, 1), QDate(2025, 2, 1)), 0.0);
}
