/*
 * Follows attendance from the punch to the month's summary against a test database.
 * AttendancePunch turns a card or an id into a stored punch, AttendanceStore edits classes, work
 * days and rosters, and AttendanceMonth reads all of it back as cells, day outcomes, summary rows
 * and reviews. A month holds what it loaded, so the tests call Load again after the store has
 * changed. Time is passed in or taken from m_common.now, never from the machine, and the expected
 * windows run from 15 minutes before a class starts to 30 minutes after it ends.
 */
#include "StaffFixture.h"

#include "staff/AttendanceMonth.h"
#include "staff/AttendancePunch.h"
#include "staff/AttendanceStore.h"
#include "staff/EmployeeStore.h"
#include "core/sys/IRunContext.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// 2026-03-09 is a Monday.
const QDate kFlowMonday(2026, 3, 9);

QDateTime flowAt(const QDate &day, int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); }

} // namespace

// Adds a store and short helpers to the staff fixture. The helpers write rows by plain SQL, so the
// data a test starts from does not depend on the store's own checks.
class AttendanceFlowTest : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        // The connection and the DAO come from the base SetUp, so the store can only be built
        // after it and is released before the base tears them down.
        m_store = std::make_unique<AttendanceStore>(db(), *m_dao);
    }
    void TearDown() override
    {
        m_store.reset();
        StaffTest::TearDown();
    }
    // Returns the id of the new class. The class rests on Saturday and Sunday, and its name is 班
    // followed by its code, which tests use to predict texts such as "01:班01".
    int addClass(const QString &code, const QString &start, const QString &end, bool isDefault = false)
    {
        return insert(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, "
                                     "bitDefaultClass, bitRestSaturday, bitRestSunday) values (?, ?, ?, ?, ?, 1, 1)"),
                      {code, QStringLiteral("班") + code, start, end, isDefault});
    }
    // Gives one employee a default class of their own. Calling it twice with different classes
    // gives the employee both.
    void addDefaultClass(int employeeId, int classId)
    {
        insert(QStringLiteral("insert into Attendance_EmployeeDefaultClass (intEmployeeID, intClassCategoryID) "
                              "values (?, ?)"),
               {employeeId, classId});
    }
    // The fixture itself serves as the system and employee services, which is how a test moves the
    // punch clock by setting m_common.now. The services are plain pointers, so the returned object
    // must not outlive the fixture.
    AttendancePunch makePunch()
    {
        AttendancePunch::Services s;
        s.dao = m_dao.get();
        s.system = this;
        s.employees = this;
        return AttendancePunch(std::move(s));
    }
    // Counts the punches of all employees and classes together.
    int punchCount() { return scalar(QStringLiteral("select count(*) from Attendance_EmployeeRecords")).toInt(); }

    std::unique_ptr<AttendanceStore> m_store;
};

// Plays twelve punches in order on two classes and compares the text, the class day and the
// abnormal mark of each. The order matters, because whether a card has already punched on that
// class day depends on the steps before it.
TEST_F(AttendanceFlowTest, PunchTextsOfADayAndANightClass)
{
    struct Step
    {
        const char *start;
        const char *end;
        const char *card;
        QDateTime at;
        const char *text;
        // The day the punch is booked on, which for a night class can be the day before the punch.
        QDate day;
        bool abnormal;
    };
    const QDate mon = kFlowMonday;
    const QDate tue = mon.addDays(1);
    const Step steps[] = {
        // A day class with 15 minutes before and 30 after.
        {"09:00", "18:00", "D1", flowAt(mon, 8, 30), "未在考勤时间范围内", mon, true},
        {"09:00", "18:00", "D1", flowAt(mon, 8, 50), "正常上班", mon, false},
        {"09:00", "18:00", "D2", flowAt(mon, 9, 20), "迟到 20分", mon, true},
        {"09:00", "18:00", "D1", flowAt(mon, 16, 30), "早退 1时30分", mon, true},
        {"09:00", "18:00", "D2", flowAt(mon, 17, 0), "早退 60分", mon, true},
        {"09:00", "18:00", "D1", flowAt(mon, 18, 10), "正常下班", mon, false},
        {"09:00", "18:00", "D1", flowAt(mon, 18, 40), "未在考勤时间范围内", mon, true},
        // A night class: the morning's punches belong to the evening before.
        {"22:00", "06:00", "N1", flowAt(mon, 21, 50), "正常上班", mon, false},
        {"22:00", "06:00", "N2", flowAt(mon, 22, 20), "迟到 20分", mon, true},
        {"22:00", "06:00", "N1", flowAt(tue, 5, 0), "早退 60分", mon, true},
        {"22:00", "06:00", "N1", flowAt(tue, 6, 10), "正常下班", mon, false},
        {"22:00", "06:00", "N2", flowAt(tue, 5, 50), "早退 10分", mon, true},
    };
    // Classes and employees are created once each, before the first punch. A class is found again
    // by its start and end texts joined together, an employee by the card, which also serves as
    // the employee's code.
    QHash<QString, int> classes;
    QHash<QString, int> employees;
    for (const Step &s : steps) {
        const QString span = QString::fromUtf8(s.start) + QString::fromUtf8(s.end);
        if (!classes.contains(span))
            classes.insert(span, addClass(QString::number(classes.size() + 1).rightJustified(2, u'0'),
                                          QString::fromUtf8(s.start), QString::fromUtf8(s.end)));
        const QString card = QString::fromUtf8(s.card);
        if (!employees.contains(card)) {
            const int id = employee(card, QStringLiteral("员工") + card, 1, false, 0, card);
            employees.insert(card, id);
            addDefaultClass(id, classes.value(span));
        }
    }
    AttendancePunch punch = makePunch();
    for (const Step &s : steps) {
        // The punch reads the clock when the card is identified, so the time has to be set first.
        m_common.now = s.at;
        const std::string what = std::string(s.card) + " at " + s.at.toString(Qt::ISODate).toStdString();
        // The cards are stored in capitals and passed in small letters, so the search has to
        // ignore case.
        const AttendancePunch::Step step = punch.IdentifyByCard(QString::fromUtf8(s.card).toLower());
        // Each card has a single default class, so there is nothing to choose and the result is
        // shown at once.
        ASSERT_EQ(step.kind, AttendancePunch::Step::Shown) << what;
        EXPECT_EQ(step.result.text, QString::fromUtf8(s.text)) << what;
        EXPECT_EQ(step.result.abnormal, s.abnormal) << what;
        // The result names who punched.
        EXPECT_EQ(step.result.employeeName, QStringLiteral("员工") + QString::fromUtf8(s.card)) << what;
        // A result without a class text has no class day to compare. The class text is otherwise
        // "code:name", and the check below rebuilds the name from the first two characters.
        if (step.result.classText.isEmpty())
            continue;
        EXPECT_EQ(step.result.date, s.day) << what;
        EXPECT_TRUE(step.result.classText.endsWith(QStringLiteral(":班") + step.result.classText.left(2))) << what;
        EXPECT_EQ(punch.EmployeeName(), QString()) << what << ": idle again after the punch";
    }
    // Of the twelve steps two lie outside the window and store nothing. D1 and N1 each clock out
    // twice on one class day, which adds no second row: 12 - 2 - 2 = 8.
    EXPECT_EQ(punchCount(), 8);
}

// A card reader types its number like a keyboard, only much faster. The time between keys decides:
// 20 ms apart is taken as a card, 1000 ms apart gives an empty number.
TEST_F(AttendanceFlowTest, OnlyASwipedCardIsReadFromTheKeys)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"));
    addDefaultClass(employee(QStringLiteral("E1"), QStringLiteral("甲"), 1, false, 0, QStringLiteral("A1B2C3")), cls);
    m_common.now = flowAt(kFlowMonday, 8, 50);
    AttendancePunch punch = makePunch();
    struct Case
    {
        const char *keys;
        int gapMSec;
        const char *number;
    };
    const Case cases[] = {
        {"a1b2c3", 20, "A1B2C3"},
        {"a1x\bb2c3", 20, "A1XB2C3"}, // a backspace is no character of the card
        {"a1b2c3", 1000, ""},         // typed by hand
    };
    for (const Case &c : cases) {
        // Each case starts again from the same moment. That works only because taking the number
        // also empties the buffer: otherwise the second case would still carry the six keys of the
        // first.
        QDateTime at = m_common.now;
        for (const char *k = c.keys; *k; ++k) {
            at = at.addMSecs(c.gapMSec);
            punch.KeyTyped(QChar::fromLatin1(*k), at);
        }
        // The number is taken one more gap after the last key, as if the closing key came at the
        // same pace.
        EXPECT_EQ(punch.TakeCardNumber(at.addMSecs(c.gapMSec)), QString::fromUtf8(c.number)) << c.keys;
    }
    // An empty card number must find nobody, not an employee whose card field happens to be empty,
    // and the result carries no name.
    EXPECT_EQ(punch.IdentifyByCard(QString()).result.text, QStringLiteral("未找到考勤的员工"));
    EXPECT_EQ(punch.IdentifyByCard(QString()).result.employeeName, QString());

    // Only the newest keys are kept.
    QDateTime at = m_common.now;
    // Ten keys more than the buffer holds, then a Y. The length stays at KeyBufferSize and the Y
    // is last, so the oldest keys are dropped at the front. All keys share one moment, and a gap
    // of zero counts as fast.
    for (int i = 0; i < AttendancePunch::KeyBufferSize + 10; ++i)
        punch.KeyTyped(QLatin1Char('X'), at);
    punch.KeyTyped(QLatin1Char('Y'), at);
    const QString kept = punch.TakeCardNumber(at);
    EXPECT_EQ(kept.size(), AttendancePunch::KeyBufferSize);
    EXPECT_TRUE(kept.endsWith(QLatin1Char('Y')));
}

// The windows are 08:45 to 18:30 and 08:55 to 20:30, and 08:58 lies in both. The punch cannot
// decide which class is meant, so identifying the employee stores nothing and waits until Punch is
// called with one of the allowed classes.
TEST_F(AttendanceFlowTest, TwoClassesInTheirWindowsWaitForTheChoice)
{
    const int early = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"));
    const int late = addClass(QStringLiteral("02"), QStringLiteral("09:10"), QStringLiteral("20:00"));
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"), 1, false, 0, QStringLiteral("C9"));
    addDefaultClass(e, early);
    addDefaultClass(e, late);
    m_common.now = flowAt(kFlowMonday, 8, 58);
    AttendancePunch punch = makePunch();
    // By fingerprint: the owner id.
    const AttendancePunch::Step step = punch.IdentifyById(e);
    EXPECT_EQ(step.kind, AttendancePunch::Step::ChooseClass);
    EXPECT_TRUE(punch.Waiting());
    EXPECT_EQ(punch.CardCode(), QStringLiteral("C9"));
    EXPECT_EQ(punch.AllowedClasses(), (QList<int>{early, late}));
    EXPECT_EQ(punchCount(), 0);
    // 08:58 is before the late class's start at 09:10, so this is a normal clock-in. It also ends
    // the waiting state.
    const AttendancePunch::Result r = punch.Punch(late);
    EXPECT_EQ(r.text, QStringLiteral("正常上班"));
    EXPECT_EQ(r.classText, QStringLiteral("02:班02"));
    EXPECT_EQ(r.employeeName, QStringLiteral("甲"));
    EXPECT_FALSE(punch.Waiting());
    EXPECT_EQ(scalar(QStringLiteral("select intClassCategoryID from Attendance_EmployeeRecords")).toInt(), late);

    // The window shown for a class is its start minus 15 minutes and its end plus 30: 09:00 gives
    // 08:45 and 18:00 gives 18:30. At 08:58 the clock is still in the on-duty part.
    const AttendancePunch::Reference ref = punch.ClassReference(early);
    EXPECT_TRUE(ref.found);
    EXPECT_EQ(ref.windowOpen, QStringLiteral("08:45"));
    EXPECT_EQ(ref.windowClose, QStringLiteral("18:30"));
    EXPECT_EQ(ref.zone, int(Tdm_DAO::InOnDutyWindow));
}

// Three rules of the class editor: what CheckClass refuses and how it rewrites times, how the next
// code is proposed, and that there is only one default class.
TEST_F(AttendanceFlowTest, ClassChecksAndCodes)
{
    struct Case
    {
        const char *code, *name, *start, *end;
        // An empty refusal means that the class is accepted; only then are the saved times
        // compared.
        const char *refusal;
        const char *savedStart, *savedEnd;
    };
    const Case cases[] = {
        {"x1", "早班", "08:00", "17:00", "班次编号数值无效", "", ""},
        {"01", " ", "08:00", "17:00", "未指定班次名称", "", ""},
        {"01", "早班", "25:00", "17:00", "考勤时段开始值无效", "", ""},
        {"01", "早班", "08:00", "", "考勤时段结束值无效", "", ""},
        {"01", "早班", "8:00", "08:00", "考勤时段开始值与结束值不能相同", "", ""},
        {"01", "早班", "8:05", "17:5", "", "08:05", "17:05"},
    };
    for (const Case &c : cases) {
        AttendanceStore::ShiftClass k;
        k.code = QString::fromUtf8(c.code);
        k.name = QString::fromUtf8(c.name);
        k.start = QString::fromUtf8(c.start);
        k.end = QString::fromUtf8(c.end);
        // Stays empty if nothing is thrown, which is how an accepted class is recognised below.
        QString refusal;
        try {
            AttendanceStore::CheckClass(k);
        } catch (const Exception &e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal)) << c.start << "-" << c.end;
        if (refusal.isEmpty()) {
            EXPECT_EQ(k.start, QString::fromUtf8(c.savedStart));
            EXPECT_EQ(k.end, QString::fromUtf8(c.savedEnd));
        }
    }

    // Codes count as numbers: "10" follows "9", and is never handed out twice.
    AttendanceStore::ShiftClass first = m_store->NewClass();
    EXPECT_EQ(first.code, QStringLiteral("01"));
    EXPECT_TRUE(first.restSaturday && first.restSunday);
    // Sorted as text, "9" would be the highest code and "10" would be proposed a second time. Read
    // as numbers, the highest is 10 and the next is "11".
    for (const char *code : {"9", "10"}) {
        AttendanceStore::ShiftClass k = m_store->NewClass();
        k.code = QString::fromUtf8(code);
        k.name = QStringLiteral("班") + k.code;
        k.start = QStringLiteral("09:00");
        k.end = QStringLiteral("18:00");
        m_store->SaveClass(k);
        EXPECT_GT(k.id, 0);
    }
    EXPECT_EQ(m_store->NewClass().code, QStringLiteral("11"));

    // One default class at a time.
    const QList<AttendanceStore::ShiftClass> classes = m_store->Classes();
    ASSERT_EQ(classes.size(), 2);
    // Both classes are made the default in turn; the second call has to take the mark from the
    // first.
    m_store->SetDefaultClass(classes.at(0).id);
    m_store->SetDefaultClass(classes.at(1).id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Attendance_ClassCategory where bitDefaultClass<>0")).toInt(), 1);
    EXPECT_EQ(m_dao->GetDefaultAttendanceClass(), classes.at(1).id);
}

// A work day and a roster entry each have three states: no row, a row that says yes and a row that
// says no. Toggling flips the effective state and returns the new one, while clearing removes the
// row so that the default counts again.
TEST_F(AttendanceFlowTest, WorkDaysAndRosterFlipAgainstTheDefaults)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const int other = addClass(QStringLiteral("02"), QStringLiteral("12:00"), QStringLiteral("20:00"));
    const AttendanceStore::ShiftClass k = m_store->Classes().at(0);
    const QDate saturday = kFlowMonday.addDays(5);
    // Monday is worked by default, so the first toggle says no and the second says yes. The second
    // leaves its row in place, which is why the first clear finds something to remove and the
    // second does not.
    EXPECT_FALSE(m_store->ToggleWorkDay(k, kFlowMonday));
    EXPECT_TRUE(m_store->ToggleWorkDay(k, kFlowMonday));
    EXPECT_TRUE(m_store->ClearWorkDay(cls, kFlowMonday));
    EXPECT_FALSE(m_store->ClearWorkDay(cls, kFlowMonday));
    EXPECT_TRUE(m_store->ToggleWorkDay(k, saturday));

    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    m_common.now = flowAt(kFlowMonday, 7, 0);
    AttendanceMonth month(*m_store, 15, 30);
    month.Load(QStringLiteral("2026-03"));
    // The employee has no class of their own, so the general default class applies. The leading
    // "\r" marks a tick that comes from a default; a tick set by hand has none.
    EXPECT_EQ(month.DefaultCellText(e, cls), QStringLiteral("\r√"));
    EXPECT_EQ(month.DefaultCellText(e, other), QString());
    // Finds the cell by class index and date. "?" stands for a class day that is not in the month,
    // so that it cannot be mistaken for an empty cell.
    auto cell = [&](int classIndex, const QDate &d) {
        for (const AttendanceMonth::ClassDay &day : month.ClassDays())
            if (day.date == d && day.classIndex == classIndex)
                return month.RosterCellText(e, day);
        return QStringLiteral("?");
    };
    EXPECT_EQ(cell(0, kFlowMonday), QStringLiteral("\r√"));
    EXPECT_EQ(cell(0, saturday), QStringLiteral("\r√")); // a work-day row overrides the weekend
    EXPECT_EQ(cell(0, saturday.addDays(1)), QStringLiteral("\n"));

    // One roster row on the date takes the defaults away from it.
    EXPECT_TRUE(m_store->ToggleRoster(e, other, kFlowMonday));
    month.Load(QStringLiteral("2026-03"));
    EXPECT_EQ(cell(0, kFlowMonday), QString());
    EXPECT_EQ(cell(1, kFlowMonday), QStringLiteral("√"));
    // Toggling back leaves a row that says no, so the date still has a roster and both cells are
    // empty. Only ClearRoster gives the date back to the defaults.
    EXPECT_FALSE(m_store->ToggleRoster(e, other, kFlowMonday));
    month.Load(QStringLiteral("2026-03"));
    EXPECT_EQ(cell(1, kFlowMonday), QString());
    EXPECT_EQ(cell(0, kFlowMonday), QString());
    EXPECT_TRUE(m_store->ClearRoster(e, other, kFlowMonday));
    // A default class of the employee's own replaces the general default instead of adding to it:
    // the other class gets the tick and the first loses it.
    EXPECT_TRUE(m_store->ToggleDefaultClass(e, other));
    month.Load(QStringLiteral("2026-03"));
    EXPECT_EQ(cell(1, kFlowMonday), QStringLiteral("\r√"));
    EXPECT_EQ(month.DefaultCellText(e, cls), QString());
    EXPECT_FALSE(m_store->ToggleDefaultClass(e, other));
}

// Builds one week with a different situation on each day, then checks the symbol of each day and
// the month's totals. The symbols depend on the moment asked about as well as on the stored rows.
TEST_F(AttendanceFlowTest, MonthSheetSymbolsAndSummary)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    addClass(QStringLiteral("02"), QStringLiteral("12:00"), QStringLiteral("20:00"));
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    const QDate mon = kFlowMonday;
    // Writes a punch through the DAO with the same 15 and 30 minutes as the month. The output
    // values are not used here; the checks read the stored rows.
    auto record = [&](const QDateTime &at) {
        QDate day;
        QString msg;
        bool abnormal = false;
        bool done = false;
        m_dao->RecordAttendancePunch(e, cls, at, 15, 30, day, msg, abnormal, done);
    };
    record(flowAt(mon, 8, 50));                 // Monday: on duty, no off-duty punch
    record(flowAt(mon.addDays(1), 9, 30));      // Tuesday: late
    record(flowAt(mon.addDays(5), 8, 55));      // Saturday: not scheduled
    insert(QStringLiteral("insert into Attendance_EmployeeClassNature (intEmployeeID, intClassCategoryID, dtmDate, "
                          "intNature, decDecMoney) values (?, ?, ?, 5, 30)"),
           {e, cls, flowAt(mon.addDays(2), 0, 0)}); // Wednesday: personal leave with a deduction

    struct Case
    {
        QDateTime now;
        QDate day;
        const char *text;
    };
    const Case cases[] = {
        {flowAt(mon, 18, 0), mon, "√"},                // the window is still open
        {flowAt(mon, 18, 30), mon, "◇"},               // closed without an off-duty punch
        {flowAt(mon, 18, 30), mon.addDays(1), "△"},
        {flowAt(mon, 18, 30), mon.addDays(2), "○\r"},
        {flowAt(mon, 18, 30), mon.addDays(3), ""},     // not due yet
        {flowAt(mon.addDays(4), 19, 0), mon.addDays(3), "×"},
        {flowAt(mon, 18, 30), mon.addDays(5), "√\n"},
        {flowAt(mon, 18, 30), mon.addDays(6), "\n"},
    };
    AttendanceMonth month(*m_store, 15, 30);
    month.Load(QStringLiteral("2026-03"));
    const AttendanceStore::ShiftClass &k = month.Classes().at(0);
    for (const Case &c : cases) {
        // An empty table of work-day changes, so only the class's own weekend marks decide whether
        // it works that day.
        const QHash<AttendanceStore::DayKey, bool> none;
        const AttendanceMonth::Outcome o =
            month.DayOutcome(e, k, c.day, AttendanceStore::ClassWorks(k, c.day, none), c.now);
        EXPECT_EQ(AttendanceMonth::OutcomeText(o), QString::fromUtf8(c.text)) << c.day.toString().toStdString();
    }

    // On the 14th: the 2nd-13th weekdays before the 9th were absent.
    const QList<AttendanceMonth::SummaryRow> rows = month.Summary(flowAt(QDate(2026, 3, 11), 12, 0));
    ASSERT_EQ(rows.size(), 3);
    const AttendanceMonth::SummaryRow &first = rows.at(0);
    EXPECT_EQ(first.code, QStringLiteral("E1"));
    EXPECT_EQ(first.counts[0], 1); // Saturday's normal punch
    EXPECT_EQ(first.counts[1], 1); // Tuesday late
    EXPECT_EQ(first.counts[2], 1); // Monday without an off-duty punch
    EXPECT_EQ(first.counts[3], 5); // the 2nd to the 6th
    EXPECT_EQ(first.counts[4], 1);
    EXPECT_DOUBLE_EQ(first.deduction, 30);
    // The second row leaves the employee code blank instead of repeating it. The subtotal row
    // belongs to no employee, so its id is 0, and it carries the same deduction of 30.
    EXPECT_EQ(rows.at(1).code, QString());
    EXPECT_EQ(rows.at(2).employeeId, 0);
    EXPECT_EQ(rows.at(2).className, QStringLiteral("小计"));
    EXPECT_DOUBLE_EQ(rows.at(2).deduction, 30);
}

// Saves one review four times: with a time that is refused, with a failure in the database,
// successfully, and emptied. After each save the stored punches are compared with what should be
// there.
TEST_F(AttendanceFlowTest, AReviewIsStoredWholeOrNotAtAll)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    const QDate mon = kFlowMonday;
    QDate day;
    QString msg;
    bool abnormal = false;
    bool done = false;
    m_dao->RecordAttendancePunch(e, cls, flowAt(mon, 9, 30), 15, 30, day, msg, abnormal, done);
    m_dao->RecordAttendancePunch(e, cls, flowAt(mon, 17, 0), 15, 30, day, msg, abnormal, done);
    // Turns the punches into texts of type, time and result, clock-in before clock-out, so that
    // before and after can be compared as whole lists.
    auto punches = [&] {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral("select intType, dtmTime, intResult from Attendance_EmployeeRecords "
                                                "order by intType"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                       + q.value(2).toString();
        return out;
    };
    const QStringList before = punches();
    ASSERT_EQ(before.size(), 2);

    AttendanceMonth month(*m_store, 15, 30);
    month.Load(QStringLiteral("2026-03"));
    // No nature has been stored yet, so the review derives one from the punches at 09:30 and 17:00
    // and marks it as automatic.
    AttendanceMonth::Review r = month.LoadReview(e, cls, mon);
    EXPECT_EQ(r.classText, QStringLiteral("班01 (09:00~18:00)"));
    EXPECT_EQ(r.windowOpen, QStringLiteral("08:45"));
    EXPECT_EQ(r.windowClose, QStringLiteral("18:30"));
    EXPECT_EQ(r.nature, 2);
    EXPECT_TRUE(r.automatic);

    // A corrected time outside the window: the punches stay as they were,
    // and the nature typed with it is kept.
    r.onDutyTime = flowAt(mon, 7, 0);
    r.nature = 1;
    expectRaises([&] { month.SaveReview(e, cls, mon, r, true, true); }, QStringLiteral("未在考勤时间段内"));
    EXPECT_EQ(punches(), before);
    // group_concat gives "1" only if there is exactly one row and its nature is 1. The refused
    // time does not undo it.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(intNature) from Attendance_EmployeeClassNature")).toString(),
              QStringLiteral("1"));

    // A step that fails after the punches were replaced takes them back too.
    db().exec(QStringLiteral("create trigger refuse_nature before insert on Attendance_EmployeeClassNature "
                             "begin select raise(abort, 'refused'); end"));
    db().exec(QStringLiteral("create trigger refuse_nature_change before update on Attendance_EmployeeClassNature "
                             "begin select raise(abort, 'refused'); end"));
    // Both times are now inside the window, so only the triggers can stop this save. By then the
    // punches have been replaced, and the comparison shows that this is rolled back.
    r.onDutyTime = flowAt(mon, 8, 50);
    r.offDutyTime = flowAt(mon, 18, 5);
    EXPECT_THROW(month.SaveReview(e, cls, mon, r, true, true), Exception);
    EXPECT_EQ(punches(), before);
    db().exec(QStringLiteral("drop trigger refuse_nature"));
    db().exec(QStringLiteral("drop trigger refuse_nature_change"));

    // Stored: both punches replaced and the nature set.
    r.deduction = 10;
    r.note = QStringLiteral("补登");
    month.SaveReview(e, cls, mon, r, true, true);
    // 08:50 is before the start and 18:05 after the end, so both punches are stored with result 1
    // in place of the late and early ones.
    EXPECT_EQ(punches(), (QStringList{QStringLiteral("1 2026-03-09 08:50:00 1"), QStringLiteral("2 2026-03-09 18:05:00 1")}));
    EXPECT_EQ(m_dao->GetEmployeeClassDeduction(e, cls, QDate(2026, 3, 1), QDate(2026, 4, 1)), 10);

    // Clearing nature, deduction and note removes the row; dropping the
    // on-duty punch leaves the class day without punches.
    r.nature = 0;
    r.deduction = 0;
    r.note.clear();
    // The clock-out is left set in the review. Without a clock-in it is not stored either, and the
    // list of punches ends up empty.
    r.onDuty = false;
    month.SaveReview(e, cls, mon, r, true, true);
    EXPECT_EQ(punches(), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Attendance_EmployeeClassNature")).toInt(), 0);
}

// The review dialog offers the window's closing minute as the clock-out and
// its opening minute as the clock-in: both are taken as they are offered,
// with the nature, deduction and remark typed with them.
TEST_F(AttendanceFlowTest, AReviewTakesItsOwnPresetTimesWithTheNatureTypedWithThem)
{
    // One class within a day and one across midnight. Their windows are 08:45 to 18:30 and 21:45
    // to 06:30, so the limits themselves have to be accepted as punch times.
    struct Case
    {
        const char *start, *end;
    };
    const Case cases[] = {{"09:00", "18:00"}, {"22:00", "06:00"}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const QString code = QStringLiteral("0%1").arg(++n);
        // Only the first class is made the default. The second is reviewed by its id alone, which
        // needs no default.
        const int cls = addClass(code, QString::fromUtf8(c.start), QString::fromUtf8(c.end), n == 1);
        const int e = employee(QStringLiteral("E") + code, QStringLiteral("甲") + code);
        const QDate mon = kFlowMonday;
        AttendanceMonth month(*m_store, 15, 30);
        month.Load(QStringLiteral("2026-03"));
        AttendanceMonth::Review r = month.LoadReview(e, cls, mon);
        const QTime open = QTime::fromString(r.windowOpen, QStringLiteral("HH:mm"));
        const QTime close = QTime::fromString(r.windowClose, QStringLiteral("HH:mm"));
        r.onDuty = true;
        r.offDuty = true;
        // Both times are picked for Monday. For the night class 21:45 stays on Monday, while 06:30
        // has to become Tuesday or the clock-out would lie before the clock-in.
        r.onDutyTime = AttendanceMonth::PickedPunchTime(mon, open, r.windowOpen, r.windowClose);
        r.offDutyTime = AttendanceMonth::PickedPunchTime(mon, close, r.windowOpen, r.windowClose);
        r.nature = 5;
        r.deduction = 30;
        r.note = QStringLiteral("补登");
        month.SaveReview(e, cls, mon, r, true, true);
        // Counted for this employee only, because the first case's punches are still in the table
        // during the second.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Attendance_EmployeeRecords where intEmployeeID=?"), {e})
                      .toInt(),
                  2);
        // Joins the three values into one text so that a single comparison covers them. The cast
        // drops the decimals, so 30.0 reads as 30.
        EXPECT_EQ(scalar(QStringLiteral("select intNature || ' ' || cast(decDecMoney as integer) || ' ' || vhrNote from "
                                        "Attendance_EmployeeClassNature where intEmployeeID=?"),
                         {e})
                      .toString(),
                  QStringLiteral("5 30 补登"));
    }
}

// A review's deduction keeps to the bound of wage amounts: refused in words
// before anything of the review is stored.
TEST_F(AttendanceFlowTest, AReviewsDeductionKeepsToTheBoundOfWageAmounts)
{
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const int e = employee(QStringLiteral("E01"), QStringLiteral("甲"));
    AttendanceMonth month(*m_store, 15, 30);
    month.Load(QStringLiteral("2026-03"));
    AttendanceMonth::Review r = month.LoadReview(e, cls, kFlowMonday);
    r.onDuty = true;
    // A valid clock-in, so the deduction of 123456789 is the only reason to refuse. Unlike a
    // refused time, it leaves neither punches nor a nature row behind.
    r.onDutyTime = flowAt(kFlowMonday, 9, 0);
    r.nature = 5;
    r.deduction = 123456789;
    expectRaises([&] { month.SaveReview(e, cls, kFlowMonday, r, true, true); }, QStringLiteral("扣款金额不能大于99999999.99！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Attendance_EmployeeRecords")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Attendance_EmployeeClassNature")).toInt(), 0);
}

// A window that closes at an earlier hour than it opens crosses midnight, and the picked hour
// decides the day: 22:05 is on the class day and 05:50 on the next.
TEST_F(AttendanceFlowTest, PickedTimesOfANightWindowLieOnTheNextDay)
{
    struct Case
    {
        const char *open, *close;
        QTime picked;
        int dayShift;
    };
    const Case cases[] = {
        {"21:45", "06:30", QTime(22, 5), 0},
        {"21:45", "06:30", QTime(5, 50), 1},
        {"08:45", "18:30", QTime(8, 50), 0},
        {"08:45", "18:30", QTime(8, 0), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttendanceMonth::PickedPunchTime(kFlowMonday, c.picked, QString::fromUtf8(c.open),
                                                   QString::fromUtf8(c.close)),
                  QDateTime(kFlowMonday.addDays(c.dayShift), c.picked))
            << c.open << " " << c.picked.toString().toStdString();
}

namespace {

// The business clock the stores stamp new classes and employees with.
class PinnedClock : public IRunContext
{
public:
    // The time is fixed for the object's whole life, so two stamps taken from it are equal to the
    // second.
    explicit PinnedClock(QDateTime now) : m_now(std::move(now)) {}
    // Parameters come back as the caller's default, and writes and log lines are dropped: only the
    // clock matters to these tests.
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    void SetRunParam(const QString &, const QString &) override {}
    void Log(const QString &, int) override {}
    QDateTime GetNow() override { return m_now; }

private:
    QDateTime m_now;
};

} // namespace

// A class made or an employee entered in the middle of the month has no
// absent days before that (nor before the employee's joining date), nor
// on the day itself when that day's class was already over; the summary's
// absences, which feed the deductions, start there.
TEST_F(AttendanceFlowTest, NoAbsenceBeforeTheClassOrTheEmployeeExisted)
{
    // A null date is stored as NULL, meaning that nothing is known. Without limits there are 7
    // absences. With several dates the latest one counts: a class made on the 5th and an employee
    // who joined on the 6th leave the 6th, 9th and 10th, so 3.
    struct Case
    {
        const char *name;
        const char *classMade;
        const char *joined;
        const char *entered;
        int absent; // weekdays of 2026-03 over by the 11th at noon: 2-6, 9, 10
    };
    const Case cases[] = {
        {"nothing known", nullptr, nullptr, nullptr, 7},
        {"class made on the 5th", "2026-03-05 14:00:00", nullptr, nullptr, 4},
        {"joined on the 9th", nullptr, "2026-03-09 00:00:00", nullptr, 2},
        {"entered on the 10th", nullptr, nullptr, "2026-03-10 10:00:00", 1},
        {"entered on the 10th after the class", nullptr, nullptr, "2026-03-10 18:30:00", 0},
        {"class made on the 10th before its end", "2026-03-10 17:59:00", nullptr, nullptr, 1},
        {"class made on the 10th at its end", "2026-03-10 18:00:00", nullptr, nullptr, 0},
        {"joined on the 10th, stored as a date", nullptr, "2026-03-10", nullptr, 1},
        {"joined before being entered", nullptr, "2026-03-03 00:00:00", "2026-03-10 10:00:00", 1},
        {"class on the 5th, joined on the 6th", "2026-03-05 14:00:00", "2026-03-06 00:00:00", nullptr, 3},
        {"made in an earlier month", "2026-02-01 09:00:00", "2025-01-01 00:00:00", "2025-01-01 00:00:00", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with exactly one class and one employee. No punches are stored, so
        // each finished weekday within the limits is an absence.
        db().exec(QStringLiteral("delete from Attendance_ClassCategory"));
        db().exec(QStringLiteral("delete from Employee"));
        // An empty QVariant is bound as NULL, which differs from storing an empty text.
        const auto stored = [](const char *text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
        insert(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, bitDefaultClass, "
                              "bitRestSaturday, bitRestSunday, dtmCreateTime) values ('01', '早班', '09:00', '18:00', 1, 1, 1, ?)"),
               {stored(c.classMade)});
        insert(QStringLiteral("insert into Employee (vhrCode, vhrName, intStatus, bitIsDel, dtmWork, dtmCreateTime) "
                              "values ('E1', '甲', 1, 0, ?, ?)"),
               {stored(c.joined), stored(c.entered)});
        AttendanceMonth month(*m_store, 15, 30);
        month.Load(QStringLiteral("2026-03"));
        const QList<AttendanceMonth::SummaryRow> rows = month.Summary(flowAt(QDate(2026, 3, 11), 12, 0));
        // One employee with one class gives a single row, without a subtotal.
        ASSERT_EQ(rows.size(), 1);
        // Index 3 of the counts holds the absent days, as in the month sheet test.
        EXPECT_EQ(rows.at(0).counts[3], c.absent);
    }
}

// Saves a class and an employee through stores that share one pinned clock. The stamps matter
// because they limit from which day absences are counted.
TEST_F(AttendanceFlowTest, NewClassesAndEmployeesAreStampedWithTheBusinessClock)
{
    PinnedClock clock(flowAt(QDate(2026, 3, 12), 15, 20));
    // A separate store is built because the fixture's own one has no clock passed to it. The clock
    // is declared first so that it outlives both stores using it.
    AttendanceStore store(db(), *m_dao, &clock);
    AttendanceStore::ShiftClass c = store.NewClass();
    c.name = QStringLiteral("晚班");
    c.start = QStringLiteral("12:00");
    c.end = QStringLiteral("21:00");
    store.SaveClass(c);
    // SaveClass fills in the id and the stamp on the object it is given, so the caller need not
    // read the class again. The column is checked as well, since later loads depend on it.
    EXPECT_EQ(c.since, flowAt(QDate(2026, 3, 12), 15, 20));
    EXPECT_EQ(scalar(QStringLiteral("select dtmCreateTime from Attendance_ClassCategory where intID=?"), {c.id}).toString(),
              QStringLiteral("2026-03-12 15:20:00"));

    // The function passed in supplies a fixed number, so no numbering has to be set up for this
    // test.
    EmployeeStore employees(db(), [](const QString &, const QString &) { return QStringLiteral("0001"); }, {}, &clock);
    QVariantMap record = employees.NewRecord(true, 0);
    record[QStringLiteral("vhrName")] = QStringLiteral("乙");
    const int id = employees.Save(record);
    EXPECT_EQ(scalar(QStringLiteral("select dtmCreateTime from Employee where intID=?"), {id}).toString(),
              QStringLiteral("2026-03-12 15:20:00"));
    // Reads the employee back through the attendance store, which shows that the stamp written by
    // one store is understood by the other.
    EXPECT_EQ(store.Employees().value(0).since, flowAt(QDate(2026, 3, 12), 15, 20));
}
