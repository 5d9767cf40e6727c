// The attendance screens driven offscreen: the class settings with their work
// days, the roster, the time clock and the month sheet with its review.
#include "StaffFixture.h"
#include "staff/StaffStores.h"
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "platform/FingerprintReader.h"
#include "staff/ui/Tfm_AttendanceClassSetting.h"
#include "staff/ui/Tfm_AttendanceEmployeeQueueClass.h"
#include "core/widgets/BandedHeader.h"
#include "staff/ui/Tfm_EmployeeAttendance.h"
#include "staff/ui/Tfm_EmployeeMonthAttentanceSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

// A reader that hands back whichever finger the test lays on it.
class LaidFinger : public FingerprintReader
{
public:
    // Counts how often a form has asked for a finger, so a test can tell that the search was
    // started again after a find.
    int searches = 0;
    int cancels = 0;
    bool HasDriver() const override { return true; }
    void BeginSearch(int enrollType) override
    {
        // Runs inside every search a form begins, so a form asking for another enroll type fails
        // its test even if the rest of it works.
        EXPECT_EQ(enrollType, 2);
        ++searches;
    }
    void BeginVerify(int, int) override {}
    void Cancel() override { ++cancels; }
};

// 2026-03-09 is a Monday.
const QDate kFormsMonday(2026, 3, 9);

} // namespace

// Passes itself to the forms as their system, attendance and employees service, so a test steers a
// form by changing fixture members such as m_common.now or m_admin.
class AttendanceFormsTest : public StaffTest
{
protected:
    StaffServices services()
    {
        StaffServices s;
        // The stores are made on the first call and kept, so two forms opened in one test share
        // them. The returned struct holds plain pointers into the fixture, which outlives the
        // forms because they are locals of the test body.
        if (!m_stores)
            m_stores = std::make_unique<StaffStores>(db());
        s.stores = m_stores.get();
        s.dao = m_dao.get();
        s.system = this;
        s.attendance = this;
        s.employees = this;
        s.fingerprint = &m_finger;
        return s;
    }
    // Adds a class that rests on Saturday and Sunday and is named 班 plus its code, so code 01
    // becomes 班01. The returned id is what the employee and punch rows refer to.
    int addClass(const QString &code, const QString &start, const QString &end, bool isDefault)
    {
        return insert(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, "
                                     "bitDefaultClass, bitRestSaturday, bitRestSunday) values (?, ?, ?, ?, ?, 1, 1)"),
                      {code, QStringLiteral("班") + code, start, end, isDefault});
    }
    static QString cellText(QTableWidget *grid, int row, int column)
    {
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // A missing item gives an invalid colour, which differs from the grey of a default. A check
    // that a cell is not grey therefore needs a text check on the same cell beside it.
    static QColor cellColour(QTableWidget *grid, int row, int column)
    {
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->foreground().color() : QColor();
    }

    std::unique_ptr<StaffStores> m_stores;
    // Belongs to the fixture and not to a test's form, so its counters and callback can still be
    // read after the form is destroyed.
    LaidFinger m_finger;
};

TEST_F(AttendanceFormsTest, ClassSettingsAndWorkDays)
{
    // The clock is set before the form is built, because the rows and columns below are worked out
    // for March 2026.
    m_common.now = QDateTime(kFormsMonday, QTime(10, 0));
    MessageService::Script script;
    Tfm_AttendanceClassSetting form(services());
    form.Prepare();
    EXPECT_FALSE(form.Button(QStringLiteral("删除班次"))->isEnabled());
    EXPECT_FALSE(form.Button(QStringLiteral("设置缺省"))->isEnabled());
    EXPECT_FALSE(form.Button(QStringLiteral("保存记录"))->isEnabled());

    form.Button(QStringLiteral("增加班次"))->click();
    EXPECT_EQ(form.CodeEdit()->text(), QStringLiteral("01"));
    EXPECT_TRUE(form.Button(QStringLiteral("保存记录"))->isEnabled());
    EXPECT_FALSE(form.Button(QStringLiteral("增加班次"))->isEnabled());
    form.NameEdit()->setText(QStringLiteral("早班"));
    // Start and end are the same time on purpose, to draw the refusal. The one-digit hour also
    // matters: after the save the grid must show it padded, as 08:05.
    form.StartEdit()->setText(QStringLiteral("8:05"));
    form.EndEdit()->setText(QStringLiteral("8:05"));
    form.Button(QStringLiteral("保存记录"))->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("考勤时段开始值与结束值不能相同")});
    EXPECT_TRUE(form.Editing()) << "a refusal keeps the class in edit";
    // Just the end time is typed again; the save can succeed only if the name and start survived
    // the refusal.
    form.EndEdit()->setText(QStringLiteral("17:30"));
    form.Button(QStringLiteral("保存记录"))->click();
    ASSERT_EQ(form.ClassGrid()->rowCount(), 1);
    EXPECT_EQ(cellText(form.ClassGrid(), 0, 2), QStringLiteral("08:05"));
    form.Button(QStringLiteral("设置缺省"))->click();
    EXPECT_EQ(cellText(form.ClassGrid(), 0, 6), QStringLiteral("√"));

    // Work days: a grey default, flipped black by a double-click, back by Delete.
    form.Button(QStringLiteral("出勤设置"))->click();
    // Button looks a button up by its caption, so finding this one shows that the form has
    // switched to setting work days.
    EXPECT_EQ(form.Button(QStringLiteral("退出设置")) != nullptr, true);
    EXPECT_FALSE(form.Button(QStringLiteral("增加班次"))->isEnabled());
    QTableWidget *days = form.DayGrid();
    ASSERT_EQ(days->columnCount(), 3);
    // Rows start at 0 with the first of the month, so the 9th is row 8, and five rows further down
    // is Saturday the 14th.
    const int mondayRow = kFormsMonday.day() - 1;
    EXPECT_EQ(cellText(days, mondayRow, 2), QStringLiteral("√"));
    EXPECT_EQ(cellColour(days, mondayRow, 2), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(cellText(days, mondayRow + 5, 2), QStringLiteral("○")); // Saturday
    // The double-click handler takes no cell, so the click before it has to name the one to flip.
    form.DayCellClick(mondayRow, 2);
    form.DayCellDblClick();
    EXPECT_EQ(cellText(days, mondayRow, 2), QStringLiteral("○"));
    EXPECT_NE(cellColour(days, mondayRow, 2), QColor(0xAA, 0xAA, 0xAA));
    // The key press carries no cell either; it acts on the grid's current one, which must be set
    // first.
    days->setCurrentCell(mondayRow, 2);
    QTest::keyClick(days, Qt::Key_Delete);
    EXPECT_EQ(cellText(days, mondayRow, 2), QStringLiteral("√"));
    EXPECT_EQ(cellColour(days, mondayRow, 2), QColor(0xAA, 0xAA, 0xAA));

    // Starts from the months the form already lists, so the loop fills up to twelve however many
    // Prepare put there.
    for (int i = form.MonthGrid()->rowCount(); i < 12; ++i)
        form.Button(QStringLiteral("添加下月份"))->click();
    // The script still holds the refusal of the equal times; without clearing it the exact
    // comparison below would fail.
    script.clear();
    form.Button(QStringLiteral("添加下月份"))->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("最多只能设置一年的出勤月份")});
    EXPECT_EQ(form.MonthGrid()->rowCount(), 12);
    shot(form, "attendance-class-setting");
}

TEST_F(AttendanceFormsTest, RosterDefaultsAndMonth)
{
    m_common.now = QDateTime(kFormsMonday, QTime(10, 0));
    // Class 01 is the default and 02 is not. The employee gets no class of their own, so the
    // roster must show a grey tick under 01 and an empty cell under 02.
    addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    addClass(QStringLiteral("02"), QStringLiteral("12:00"), QStringLiteral("20:00"), false);
    employee(QStringLiteral("E1"), QStringLiteral("甲"));
    Tfm_AttendanceEmployeeQueueClass form(services());
    form.Prepare();
    QTableWidget *grid = form.Grid();
    EXPECT_EQ(form.Caption()->text(), QStringLiteral("员工缺省班次设置"));
    // "缺省班次" is one band over the class columns, each column titled by its class.
    ASSERT_NE(qobject_cast<BandedHeader *>(grid->horizontalHeader()), nullptr);
    // The header text keeps band and class title on separate lines, while Levels splits at a bar,
    // hence the replacement. The lower title is read from the header itself, so this pins the
    // band's name and the two-level split, not the class name.
    EXPECT_EQ(BandedHeader::Levels(grid->horizontalHeaderItem(2)->text().replace(QLatin1Char('\n'), QLatin1Char('|'))),
              (QStringList{QStringLiteral("缺省班次"), grid->horizontalHeaderItem(2)->text().section(QLatin1Char('\n'), 1)}));
    form.resize(1024, 768);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "attendance-roster-defaults");
    EXPECT_EQ(cellText(grid, 0, 2), QStringLiteral("√"));
    EXPECT_EQ(cellColour(grid, 0, 2), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(cellText(grid, 0, 3), QString());

    form.SetMode(2);
    EXPECT_EQ(form.Caption()->text(), QStringLiteral("员工月份排班"));
    // One class chosen in the filter: one column per day after the three fixed ones.
    EXPECT_EQ(grid->columnCount(), 3 + 31);
    // Three fixed columns come before day 1, so the 9th is column 3 + 9 - 1 = 11 and Saturday the
    // 14th is column 16.
    const int monday = 3 + kFormsMonday.day() - 1;
    EXPECT_EQ(cellText(grid, 0, monday), QStringLiteral("√"));
    EXPECT_EQ(cellColour(grid, 0, monday), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(grid->item(0, monday + 5)->background().color(), QColor(0xC0, 0xDC, 0xC0)); // Saturday rests
    // The first double-click keeps the tick but turns the grey default into the employee's own
    // setting; the second empties the cell, and deleting brings the grey default back. The colour
    // is what tells an own tick from an inherited one.
    form.CellDblClick(0, monday);
    EXPECT_EQ(cellText(grid, 0, monday), QStringLiteral("√"));
    EXPECT_NE(cellColour(grid, 0, monday), QColor(0xAA, 0xAA, 0xAA));
    form.CellDblClick(0, monday);
    EXPECT_EQ(cellText(grid, 0, monday), QString());
    form.CellDelete(0, monday);
    EXPECT_EQ(cellColour(grid, 0, monday), QColor(0xAA, 0xAA, 0xAA));

    // The first filter entry shows both classes, so each of the 31 days takes two columns and the
    // grid grows from 34 to 65.
    form.ClassFilter()->setCurrentIndex(0);
    EXPECT_EQ(grid->columnCount(), 3 + 31 * 2);
    // Read before the click, since appending changes the list. Adding a day makes the text a full
    // date, so addMonths can carry over a year end: 2026-12 would give 2027-01.
    const QString last = form.MonthBox()->itemText(form.MonthBox()->count() - 1);
    form.Btn_AppendMonthClick();
    EXPECT_EQ(form.MonthBox()->currentText(),
              QDate::fromString(last + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).addMonths(1).toString(QStringLiteral("yyyy-MM")));
    shot(form, "attendance-roster");
}

// A class whose name is wider than its column shows the start of its name
// cut with "…", and the whole of it as the column's tip; a short one shows
// whole, without a tip.
TEST_F(AttendanceFormsTest, ARosterClassTitleWiderThanItsColumnIsCutAtItsEndWithATip)
{
    m_common.now = QDateTime(kFormsMonday, QTime(10, 0));
    addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const QString longName = QStringLiteral("周末全天加班特别长的班次名称");
    // Written out here because addClass would name the class 班02, which is too short to be cut.
    insert(QStringLiteral("insert into Attendance_ClassCategory (vhrCode, vhrName, vhrStartTime, vhrEndTime, "
                          "bitDefaultClass, bitRestSaturday, bitRestSunday) values ('02', ?, '08:00', '22:00', 0, 0, 0)"),
           {longName});
    employee(QStringLiteral("E1"), QStringLiteral("甲"));
    Tfm_AttendanceEmployeeQueueClass form(services());
    form.Prepare();
    form.resize(1024, 768);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableWidget *grid = form.Grid();
    auto *header = qobject_cast<BandedHeader *>(grid->horizontalHeader());
    ASSERT_NE(header, nullptr);
    int wide = -1, narrow = -1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Matched by ending, because the header text carries the band's title in front of the
        // class name.
        const QString title = grid->horizontalHeaderItem(c)->text();
        if (title.endsWith(longName))
            wide = c;
        else if (title.endsWith(QStringLiteral("班01")))
            narrow = c;
    }
    ASSERT_GE(wide, 0);
    ASSERT_GE(narrow, 0);
    // A precondition of the test: if the column were wide enough for the name, nothing would be
    // cut and the checks below would prove nothing.
    ASSERT_LT(header->sectionSize(wide), header->fontMetrics().horizontalAdvance(longName));
    const QString shown = header->ShownTitle(wide);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown title must be the beginning of the name,
    // so the cut falls at the end and not in the middle.
    EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(header->ShownTitle(narrow), QStringLiteral("班01"));
    // The tip over the cut title names the class whole.
    const auto tipAt = [&](int column) {
        // Aims at the middle of the column, four pixels above the header's lower edge, where the
        // class titles stand below the band.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() - 4);
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        // Sending the event directly asks for the tip at once, without a real mouse or the usual
        // hover delay.
        QApplication::sendEvent(header->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        // The tip goes after a moment; the next one is asked after that.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        return text;
    };
    const QString wideTip = tipAt(wide);
    EXPECT_TRUE(wideTip.endsWith(longName)) << wideTip.toStdString();
    const QString narrowTip = tipAt(narrow);
    EXPECT_FALSE(narrowTip.contains(longName)) << narrowTip.toStdString();
    shot(form, "attendance-roster-long-class");
}

TEST_F(AttendanceFormsTest, TimeClockByCardKeysAndFinger)
{
    m_common.now = QDateTime(kFormsMonday, QTime(8, 50));
    addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    // The card number is stored in capitals, while the test types it in small letters, so the
    // match must not depend on case.
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"), 1, false, 0, QStringLiteral("A1B2C3"));
    // Declared outside the inner block, whose end destroys the form and so lets the test check
    // what the form leaves behind on the reader.
    QList<QPair<int, QString>> shown;
    {
        Tfm_EmployeeAttendance form(services());
        // Set before Prepare so that every result lands in the list and no dialog opens to hold up
        // the test.
        form.ShowResult = [&](int seconds, const AttendancePunch::Result &r) { shown << qMakePair(seconds, r.text); };
        form.Prepare();
        EXPECT_EQ(m_finger.searches, 1);
        ASSERT_TRUE(m_finger.OnSearchFound);
        EXPECT_EQ(form.ZoneShown(), 1);

        // Keys typed at one business moment count as a swipe; they are never shown.
        QTest::keyClicks(form.CardEdit(), QStringLiteral("a1b2c3"));
        EXPECT_EQ(form.CardEdit()->text(), QString());
        QTest::keyClick(form.CardEdit(), Qt::Key_Return);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.last(), qMakePair(Tfm_EmployeeAttendance::ResultSeconds, QStringLiteral("正常上班")));

        // Ten minutes after the class ends, and with the morning punch already recorded, the next
        // one must count as leaving.
        m_common.now = QDateTime(kFormsMonday, QTime(18, 10));
        // Calls the form's callback just as a reader would on a match. The form must then begin a
        // new search, which takes the count from 1 to 2.
        m_finger.OnSearchFound(e);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.last().second, QStringLiteral("正常下班"));
        EXPECT_EQ(m_finger.searches, 2);

        // An id that no employee in this test has.
        m_finger.OnSearchFound(e + 100);
        EXPECT_EQ(shown.last().second, QStringLiteral("未找到考勤的员工"));
        shot(form, "attendance-time-clock");
    }
    EXPECT_FALSE(m_finger.OnSearchFound) << "the search callback is given back";
    EXPECT_EQ(m_finger.cancels, 1) << "the search ends with the time clock";
}

// The result dialog itself names who punched beside the class and result.
TEST_F(AttendanceFormsTest, TheResultDialogNamesTheEmployee)
{
    AttendancePunch::Result r;
    r.date = kFormsMonday;
    r.employeeName = QStringLiteral("甲");
    r.classText = QStringLiteral("01:早班");
    r.text = QStringLiteral("正常上班");
    r.abnormal = false;
    Tfm_EmployeeAttendanceResult dialog(0, r);
    // Opened with show and not run modally, so the test goes on and can read the labels.
    dialog.show();
    EXPECT_EQ(dialog.EmployeeText(), QStringLiteral("甲"));
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("正常上班"));
    shot(dialog, "attendance-result");
}

TEST_F(AttendanceFormsTest, TimeClockWaitsForTheClassChoice)
{
    m_common.now = QDateTime(kFormsMonday, QTime(8, 58));
    const int early = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), false);
    const int late = addClass(QStringLiteral("02"), QStringLiteral("09:10"), QStringLiteral("20:00"), false);
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    // The employee holds both classes, and 08:58 lies shortly before either start, so the punch
    // alone cannot tell which class is meant.
    for (int cls : {early, late})
        insert(QStringLiteral("insert into Attendance_EmployeeDefaultClass (intEmployeeID, intClassCategoryID) values (?, ?)"),
               {e, cls});
    QStringList shown;
    Tfm_EmployeeAttendance form(services());
    form.ShowResult = [&](int, const AttendancePunch::Result &r) { shown << r.classText + QLatin1Char(' ') + r.text; };
    form.Prepare();
    form.FingerFound(e);
    // Nothing is punched yet: the form first offers the prompt and the two classes in the box, and
    // hides the card field until one is chosen.
    EXPECT_TRUE(shown.isEmpty());
    QComboBox *box = form.ClassBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("选择登记考勤的班次"));
    EXPECT_EQ(form.EmployeeLabel()->text(), QStringLiteral("甲"));
    EXPECT_TRUE(form.CardEdit()->isHidden());
    form.ComboBox_ClassSetChange(0);
    EXPECT_TRUE(shown.isEmpty()) << "the prompt item punches nothing";
    box->setCurrentIndex(2);
    form.ComboBox_ClassSetChange(2);
    // Entry 2 is the second class, since the prompt takes entry 0; 08:58 is before its start at
    // 09:10, so the arrival is normal.
    EXPECT_EQ(shown, QStringList{QStringLiteral("02:班02 正常上班")});
    EXPECT_FALSE(form.CardEdit()->isHidden());
    EXPECT_EQ(box->count(), 2);
}

TEST_F(AttendanceFormsTest, MonthSheetAndItsReview)
{
    // The clock stands on Tuesday, so the whole of Monday is past and is judged on the sheet.
    m_common.now = QDateTime(kFormsMonday.addDays(1), QTime(10, 0));
    const int cls = addClass(QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("18:00"), true);
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    QDate day;
    QString msg;
    bool abnormal = false;
    bool done = false;
    // Monday's arrival comes twenty minutes after the start at 09:00, which the sheet marks as
    // late. Nothing below reads the last four arguments.
    m_dao->RecordAttendancePunch(e, cls, QDateTime(kFormsMonday, QTime(9, 20)), 15, 30, day, msg, abnormal, done);

    Tfm_EmployeeMonthAttentanceSheet form(services());
    form.Prepare();
    QTableWidget *sheet = form.Sheet();
    // Day 9 is column 11, so one column back is Sunday the 8th and four back is Thursday the 5th.
    const int monday = 3 + kFormsMonday.day() - 1;
    EXPECT_EQ(cellText(sheet, 0, monday), QStringLiteral("△"));
    EXPECT_EQ(cellText(sheet, 0, monday - 1), QString()); // Sunday: not scheduled
    EXPECT_EQ(sheet->item(0, monday - 1)->background().color(), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(cellText(sheet, 0, monday - 4), QStringLiteral("×")); // Thursday before: absent

    // A review through the real dialog: personal leave with a deduction.
    onNextModal<Tfm_EmployeeDayClassTrial>([](Tfm_EmployeeDayClassTrial *dialog) {
        EXPECT_EQ(dialog->NatureBox()->currentText(), QStringLiteral("迟到"));
        EXPECT_TRUE(dialog->StartBox()->isChecked());
        EXPECT_EQ(dialog->BeginPicker()->time(), QTime(9, 20));
        // Chosen by the entry's data and not by its position; the same 5 is what the table must
        // hold at the end.
        dialog->NatureBox()->setCurrentIndex(dialog->NatureBox()->findData(5));
        dialog->MoneyEdit()->setValue(20);
        shot(*dialog, "attendance-day-review");
        dialog->Btn_OKClick();
    });
    form.CellDblClick(0, monday);
    EXPECT_EQ(cellText(sheet, 0, monday), QStringLiteral("○"));
    EXPECT_EQ(cellColour(sheet, 0, monday), QColor(Qt::red));
    // The deduction typed in the dialog must come back from the database as March's sum.
    EXPECT_DOUBLE_EQ(m_dao->GetEmployeeClassDeduction(e, cls, QDate(2026, 3, 1), QDate(2026, 4, 1)), 20);

    // Someone other than the administrator stores nothing.
    m_admin = false;
    MessageService::Script script;
    // A second form, opened after the right is withdrawn, tries to change the very day reviewed
    // above.
    Tfm_EmployeeMonthAttentanceSheet other(services());
    other.Prepare();
    onNextModal<Tfm_EmployeeDayClassTrial>([](Tfm_EmployeeDayClassTrial *dialog) {
        dialog->NatureBox()->setCurrentIndex(0);
        dialog->Btn_OKClick();
    });
    other.CellDblClick(0, monday);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前操作者无此操作权限 !")});
    // Still the nature from the first review, so the refused one has overwritten nothing.
    EXPECT_EQ(scalar(QStringLiteral("select intNature from Attendance_EmployeeClassNature")).toInt(), 5);

    form.SetView(2);
    QTableWidget *total = form.Total();
    ASSERT_EQ(total->rowCount(), 1);
    EXPECT_EQ(cellText(total, 0, 0), QStringLiteral("E1"));
    // The 1st is a Sunday, the 7th and 8th are a weekend and the 9th was reviewed. The 10th, still
    // running at ten in the morning, is not counted.
    EXPECT_EQ(cellText(total, 0, 6), QStringLiteral("5")); // the 2nd to the 6th absent
    EXPECT_EQ(cellText(total, 0, 7), QStringLiteral("1"));
    EXPECT_EQ(cellText(total, 0, 9), QStringLiteral("20"));
    shot(form, "attendance-month-summary");
}
