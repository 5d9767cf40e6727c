/*
 * Drives the wage form and its dialogs through their widgets and menu handlers, then checks what
 * the user sees, what the message service recorded and what reached the database. The fixture
 * hands the form the period and sheet objects it inherits, together with a recording SMS client
 * and a fixed host. A test first sets the start month answer, then opens the form, since preparing
 * the periods on an empty table asks for that month. Replies to modal dialogs are queued before
 * the menu handler that opens them. The start month question and the export file chooser are
 * shared static hooks, so a test that replaces one has to put it back.
 */
#include "tests/staff_wages/WagesFixture.h"

#include "core/common/ISMSClient.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "staff/wages/IWageSheetHost.h"
#include "staff/wages/ui/TfrmAccountMonthSet.h"
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmEmployeeWageAccount.h"
#include "staff/wages/ui/TfrmEmployeeWageCalc.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/XlsxSheet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace quellix::test {

namespace {

// Stands in for the SMS client and keeps what it was asked to send. Numbers, texts and categories
// go into three separate lists, so entry n of one matches entry n of another only while each send
// carries a single number.
class RecordingSMS : public ISMSClient
{
public:
    bool LoggedIn() override { return true; }
    void RefreshAccountStatus() override {}
    int AccountStatus() override { return 1; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &, int &sent,
                 const QString &content) override
    {
        // Reports each number as sent, so the caller takes its success path. The money argument is
        // left as the caller set it.
        sent = int(mobiles.size());
        this->mobiles << mobiles;
        contents << content;
        categories << category;
    }
    QStringList mobiles, contents, categories;
};

// Supplies fixed answers for what the form asks of its host: shift attendance off, reports refused
// with a message, the backup before a new period successful.
class FakeHost : public IWageSheetHost
{
public:
    bool ShiftAttendance() override { return false; }
    // This name closes the wage message, which is why the expected SMS text ends in the same
    // characters.
    QString ShopName() override { return QStringLiteral("丽人坊"); }
    bool RunReports(QString &message) override
    {
        message = QStringLiteral("没有权限");
        return false;
    }
    bool BackupBeforeStartPeriod() override { return true; }
    void LoadTurnoverGainSections() override {}
};

// The start month the scripted dialog answers; restored after each test.
class StartMonthAnswer
{
public:
    // The current hook is saved in the initializer list, before the body overwrites it. The lambda
    // holds this object's address for its counter, so the object must stay in scope, at the same
    // address, for as long as a form may still ask.
    StartMonthAnswer(int year, int month) : m_saved(TfrmEmployeeWage::AskStartMonth)
    {
        TfrmEmployeeWage::AskStartMonth = [this, year, month](int &y, int &m, const QDate &, QWidget *) {
            ++asked;
            y = year;
            m = month;
            return int(QDialog::Accepted);
        };
    }
    // The hook is static and outlives the test, so leaving the lambda in place would let a later
    // test call into a destroyed object.
    ~StartMonthAnswer() { TfrmEmployeeWage::AskStartMonth = m_saved; }
    // Counts how often the question came up, so a test can tell one question from none or from
    // several.
    int asked = 0;

private:
    // Taking the type from the hook itself keeps the saved copy matching if the hook's signature
    // changes.
    decltype(TfrmEmployeeWage::AskStartMonth) m_saved;
};

// "计算所有员工(&A)...", answered with "计算" in its dialog.
void calculateAll(TfrmEmployeeWage &form)
{
    // Queued first because the menu handler below returns only after its dialog has been answered.
    // The click on the calculate button is what ends it.
    onNextModal<TfrmEmployeeWageCalc>([](TfrmEmployeeWageCalc *dialog) { dialog->btnCalc->click(); });
    form.mnuCalcAllClick();
}

// "结转(&J)..." with "结转" pressed in the wizard; a wizard still open
// after it (a refused posting) is left with "取消".
void post(TfrmEmployeeWage &form)
{
    onNextModal<TfrmEmployeeWageAccount>([](TfrmEmployeeWageAccount *wizard) {
        wizard->btnAccount->click();
        // A successful posting closes the wizard by itself, so cancel is pressed only when it is
        // still showing. Otherwise a refused posting would hold up the menu handler below.
        if (wizard->isVisible())
            wizard->btnCancel->click();
    });
    form.mnuAccountClick();
}

} // namespace

// Adds the SMS client, the host and a form factory to the shared wages fixture.
class WageFormTest : public WagesTest
{
protected:
    // Builds the form without showing it and prepares the periods. With no periods in the table
    // this asks for the start month, so a StartMonthAnswer must already be in scope. The check is
    // an EXPECT because gtest's ASSERT macros need a function returning void.
    std::unique_ptr<TfrmEmployeeWage> open()
    {
        auto form = std::make_unique<TfrmEmployeeWage>(*m_periods, *m_sheet, m_sms, m_host);
        EXPECT_TRUE(form->PreparePeriods());
        return form;
    }
    // As fixture members these outlive the form, which a test holds in a local variable.
    RecordingSMS m_sms;
    FakeHost m_host;
};

// Nothing is shown or clicked here: opening alone must ask once and carry the answer into the year
// box, the month box and the label of the current period.
TEST_F(WageFormTest, EmptyPeriodTableAsksTheStartMonthBeforeTheSheetShows)
{
    StartMonthAnswer answer(2026, 3);
    auto form = open();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(form->edtYear->value(), 2026);
    EXPECT_EQ(form->cbxMonth->currentText(), QStringLiteral("3"));
    EXPECT_EQ(form->lblCurrent->text(), QStringLiteral("2026年3月"));
}

TEST_F(WageFormTest, CalculateAllSaveAndCloseAsksForUnsavedRows)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000);
    // A wage item with sign 1 and amount 100 raises both totals, to 3100 and 2100, which gives the
    // 5,200.00 in the footer's last column.
    wageItem(QStringLiteral("01"), QStringLiteral("全勤奖"), 1, 100, QStringLiteral("Item1"));
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    ASSERT_EQ(form->rows().size(), 2);
    EXPECT_EQ(form->DBGE_MonthPay->rowCount(), 2);
    EXPECT_NEAR(form->rows()[0].Value("decTotal"), 3100, 1e-9);
    EXPECT_EQ(form->footer->item(0, 0)->text(), QStringLiteral("合计"));
    EXPECT_EQ(form->footer->item(0, form->footer->columnCount() - 1)->text(), QStringLiteral("￥5,200.00"));

    // Typing into a wage item column recomputes the total once the column is left.
    const int item = int(form->columns().size()) - 2;
    form->DBGE_MonthPay->setCurrentCell(1, item);
    // Setting the text changes the cell but leaves the total at 2100. The recalculation waits
    // until the current cell moves to another column, as the next steps show: 2000 + 150 = 2150,
    // and 3100 + 2150 = 5250 in the footer.
    form->DBGE_MonthPay->item(1, item)->setText(QStringLiteral("150"));
    EXPECT_NEAR(form->rows()[1].Value("decTotal"), 2100, 1e-9);
    form->DBGE_MonthPay->setCurrentCell(1, item + 1);
    EXPECT_NEAR(form->rows()[1].Value("decTotal"), 2150, 1e-9);
    EXPECT_EQ(form->footer->item(0, form->footer->columnCount() - 1)->text(), QStringLiteral("￥5,250.00"));

    // Clearing drops the messages of the calculation, so the list compared below holds the closing
    // question alone.
    script.clear();
    script.answer(MessageService::Answer::Cancel);
    // The event is sent directly so that its flag can be read afterwards. A Qt event starts out
    // accepted, so a false flag means the form itself turned the closing down.
    QCloseEvent close;
    QApplication::sendEvent(form.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存当前数据？")});

    script.clear();
    // The cancelled closing must have kept the typed amount: the saved sum is 5250, not the 5200
    // first calculated.
    form->mnuSaveClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_NEAR(scalar(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), 5250, 1e-9);
}

// Every cell of the sheet that takes typing keeps to the bound of wage
// amounts: nine whole digits are refused in words naming the column and the
// cell keeps its amount; the largest amount is taken whole.
TEST_F(WageFormTest, EveryTypedWageCellKeepsToTheBoundOfWageAmounts)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    wageItem(QStringLiteral("01"), QStringLiteral("全勤奖"), 1, 100, QStringLiteral("Item1"));
    wageItem(QStringLiteral("02"), QStringLiteral("工服扣款"), -1, 50, QStringLiteral("Item2"));
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    // Counted so that the loop cannot pass without testing anything: if the columns were all
    // read-only, the checks inside would be skipped and only the final count would fail.
    int typedColumns = 0;
    for (int c = 0; c < form->columns().size(); ++c) {
        const WageSheetColumn column = form->columns()[c];
        if (column.readOnly)
            continue;
        SCOPED_TRACE(column.title.toStdString());
        ++typedColumns;
        // The amount to which a refused cell has to return. It is read per column because the two
        // items differ in sign as well as in size.
        const double before = form->rows()[0].Value(column.field);
        for (const QString &typed : {QStringLiteral("123456789"), QStringLiteral("-123456789")}) {
            // Cleared for each typed value, so the single expected message belongs to this entry.
            // On the second item, moving here also leaves the first one, which then holds
            // 99999999.99. The total becomes 100002949.99 (3000 + 99999999.99 - 50), and that must
            // add no message of its own.
            script.clear();
            form->DBGE_MonthPay->setCurrentCell(0, c);
            form->DBGE_MonthPay->item(0, c)->setText(typed);
            // The refusal comes with the entry itself, before the column is left, unlike the
            // total, which waits for the move.
            ASSERT_EQ(script.texts().size(), 1) << typed.toStdString();
            EXPECT_EQ(script.texts().first(), column.title + (typed.startsWith('-') ? QStringLiteral("不能小于-99999999.99！")
                                                                                   : QStringLiteral("不能大于99999999.99！")));
            // Compared exactly: a refusal has to leave the stored number alone rather than write
            // back a value parsed from the rounded text.
            EXPECT_EQ(form->rows()[0].Value(column.field), before);
            EXPECT_EQ(form->DBGE_MonthPay->item(0, c)->text(), FormatFloat(QStringLiteral("0.00"), before));
        }
        script.clear();
        // The largest amount is allowed in the deduction column too: the bound concerns the typed
        // number, whatever the sign of the wage item.
        form->DBGE_MonthPay->item(0, c)->setText(QStringLiteral("99999999.99"));
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
        EXPECT_EQ(form->rows()[0].Value(column.field), 99999999.99);
    }
    // The sheet takes typing in its wage items' columns.
    EXPECT_EQ(typedColumns, 2);
}

// Posting moves the current period on from March to April. The second attempt therefore meets
// April, which has no calculated wages yet, and is refused for that reason.
TEST_F(WageFormTest, PostingTwiceIsRefusedAndThePostedMonthIsReadOnly)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    // Saved before posting, so that March has its wages in the table when the wizard looks for
    // them.
    form->mnuSaveClick();
    script.clear();
    post(*form); // confirmation: OK by default
    EXPECT_EQ(script.texts().last(), QStringLiteral("工资结转成功！"));
    EXPECT_EQ(form->lblCurrent->text(), QStringLiteral("2026年4月"));
    script.clear();
    post(*form);
    EXPECT_EQ(script.texts().last(), QStringLiteral("没有计算或没有找到当前期间的工资数据，不能结转！"));

    // Showing the posted March again: read-only, and saving does nothing.
    form->cbxMonth->setCurrentIndex(2);
    form->TreeView_WokTypeClick(form->TreeView_WokType->topLevelItem(0));
    EXPECT_FALSE(form->editable());
    EXPECT_EQ(form->lblState->text(), QStringLiteral("已结转"));
    EXPECT_FALSE(form->DBGE_MonthPay->item(0, 4)->flags().testFlag(Qt::ItemIsEditable));
    // An empty list after the save proves that neither a success message nor a question appeared
    // for the posted month.
    script.clear();
    form->mnuSaveClick();
    EXPECT_TRUE(script.texts().isEmpty());
}

// The second of three employees has no number, so the group send has to pass over a gap in the
// middle and still reach the third.
TEST_F(WageFormTest, GroupSmsSkipsEmployeesWithoutMobile)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000, QStringLiteral("13800000001"));
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000, QString());
    employeeWithPay(QStringLiteral("003"), QStringLiteral("王五"), 1000, QStringLiteral("13800000003"));
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    script.clear();
    // Answers the question that comes before a group send.
    script.answer(MessageService::Answer::Yes);
    form->mniSendSMSAllClick();
    // Two numbers in employee order: the one without a mobile is left out and does not stop the
    // run.
    EXPECT_EQ(m_sms.mobiles, QStringList({QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
    EXPECT_EQ(m_sms.contents.first(), QStringLiteral("张三,你在2026年3月的工资是￥3,000.00元.丽人坊"));
    EXPECT_EQ(m_sms.categories.first(), QStringLiteral("MsgCate=2"));
    // The completion message appears once for each message sent, hence two for three employees.
    EXPECT_EQ(script.texts().count(QStringLiteral("短信发送完成!")), 2);

    // The one employee's send says why nothing went.
    script.clear();
    // The single send works on the grid's current row, and row 1 is the employee without a number.
    // No answer is scripted, and the reason must be the only message shown.
    form->DBGE_MonthPay->setCurrentCell(1, 0);
    form->mniSendSMSClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("李四,没有设置移动电话")});
}

// Exercises the dialog itself, which the other tests replace through the AskStartMonth hook.
TEST_F(WageFormTest, StartMonthDialogThroughTheRealWidget)
{
    int year = 0, month = 0;
    // The call to Execute blocks until the dialog closes, so the clicks are scheduled beforehand
    // and run inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmWageAccountPeriod *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // No cancel button is offered here, so the user has to settle on a month.
        EXPECT_FALSE(dialog->btnCancel->isVisible());
        dialog->edtYear->setValue(2025);
        // Index 10 is November, which comes back as month 11.
        dialog->cbxMonth->setCurrentIndex(10);
        dialog->btnOk->click();
    });
    // The date passed in lies in March 2026 while the fields are set to November 2025, so the
    // results can only come from what was entered.
    EXPECT_EQ(TfrmWageAccountPeriod::Execute(year, month, QDate(2026, 3, 10)), int(QDialog::Accepted));
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 11);
}

TEST_F(WageFormTest, PeriodSettingsDayAppliesToEveryListedRow)
{
    // The list starts at the current period, so November as the start gives two rows.
    startAt(2026, 11);
    TfrmAccountMonthSet dialog(*m_periods);
    ASSERT_EQ(dialog.DBGridEh1->rowCount(), 2); // November and December; no later year yet
    // Copied before the dialog changes anything, to compare with after the edit.
    const QDate novemberBegin = m_periods->Find(2026, 11)->begin;
    // Setting the value from code does not count as finished editing in Qt, so the update handler
    // is called by hand next.
    dialog.DBNEh_Day->setValue(31);
    dialog.DBNEh_DayUpdateData();
    // The list shows the new days at once; the periods change only by "确定".
    EXPECT_EQ(dialog.DBGridEh1->item(1, 2)->text(), QStringLiteral("2026-12-31"));
    EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 1);
    EXPECT_EQ(m_periods->Find(2026, 11)->begin, novemberBegin);
    dialog.BtnOkClick();
    EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 31);
    // November has no 31st, so its begin falls back to the 30th, while December keeps the 31st.
    EXPECT_EQ(m_periods->Find(2026, 11)->begin, QDate(2026, 11, 30));
    EXPECT_EQ(m_periods->Find(2026, 12)->begin, QDate(2026, 12, 31));
    // The day field sits in the blank of its sentence.
    dialog.show();
    // Lets the pending layout work run, because the caption's width is compared with its size hint
    // below.
    QApplication::processEvents();
    // The day box is a child of the widget that carries the sentence, and the run of spaces in
    // that sentence is the gap it covers. A caption narrower than its hint would cut the text off.
    QWidget *caption = dialog.DBNEh_Day->parentWidget();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->accessibleName(), QStringLiteral("设置每月中的          号作为工资结算的开始日期"));
    EXPECT_TRUE(dialog.DBNEh_Day->isVisible());
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    shot(dialog, "wage-month-set");
}

// The day typed as a person types it: "返回" after Tab leaves the periods
// as they were; a day outside 1-31 (typed "32", or "0" and Enter) is refused
// in words and the dialog stays open with the periods untouched.
TEST_F(WageFormTest, PeriodSettingsDayIsWrittenOnlyByOkAndADayOutOfRangeIsRefused)
{
    // Starting in December leaves December as the first row of the list, which is why row 0 is
    // read below.
    startAt(2026, 12);
    const QDate decemberBegin = m_periods->Find(2026, 12)->begin;
    {
        TfrmAccountMonthSet dialog(*m_periods);
        dialog.show();
        dialog.DBNEh_Day->setFocus();
        dialog.DBNEh_Day->selectAll();
        // The old day is selected beforehand, so the typed digits replace it instead of being
        // added to it.
        QTest::keyClicks(dialog.DBNEh_Day, QStringLiteral("31"));
        // The focus leaving the box, as Tab does.
        emit dialog.DBNEh_Day->editingFinished();
        EXPECT_EQ(dialog.DBGridEh1->item(0, 2)->text(), QStringLiteral("2026-12-31"));
        // The list already showed the new date, so this proves that the preview is dropped and
        // that neither the stored day nor the period's begin date has moved.
        dialog.btnCancel->click();
        EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 1);
        EXPECT_EQ(m_periods->Find(2026, 12)->begin, decemberBegin);
    }
    // One value just above the range and one just below it.
    for (const QString &typed : {QStringLiteral("32"), QStringLiteral("0")}) {
        SCOPED_TRACE(typed.toStdString());
        MessageService::Script script;
        TfrmAccountMonthSet dialog(*m_periods);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.DBNEh_Day->setFocus();
        dialog.DBNEh_Day->selectAll();
        QTest::keyClicks(dialog.DBNEh_Day, typed);
        // The box has to take the out-of-range text as typed. If it limited typing to 1-31, the
        // second digit of 32 would be swallowed and the worded refusal could not be reached.
        EXPECT_EQ(dialog.DBNEh_Day->text(), typed);
        QTest::keyClick(dialog.DBNEh_Day, Qt::Key_Return);
        dialog.BtnOk->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_FALSE(script.texts().isEmpty());
        // Return and the click may each bring up the refusal, so the last message is compared and
        // not their number.
        EXPECT_EQ(script.texts().last(), QStringLiteral("工资结算的开始日期只能是1号到31号！"));
        EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 1);
        EXPECT_EQ(m_periods->Find(2026, 12)->begin, decemberBegin);
    }
}

namespace quellix::test {

// Covers both ways of not calculating: the user cancels, or there is no current period to
// calculate.
TEST_F(WageFormTest, CalculationDialogShowsTheCurrentPeriodAndCancelCalculatesNothing)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    auto form = open();
    MessageService::Script script;
    // Another month shown: the fields come back to the current one.
    form->cbxMonth->setCurrentIndex(0);
    QString year, period, note;
    // The fields are copied out inside the callback, while the dialog is still open, and compared
    // after the handler has returned.
    onNextModal<TfrmEmployeeWageCalc>([&](TfrmEmployeeWageCalc *dialog) {
        year = dialog->edtYear->text();
        period = dialog->edtPeriod->text();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("工资计算"));
        EXPECT_TRUE(dialog->btnCalc->isEnabled());
        dialog->btnCancel->click();
    });
    form->mnuCalcAllClick();
    EXPECT_EQ(year, QStringLiteral("2026"));
    EXPECT_EQ(period, QStringLiteral("3"));
    EXPECT_EQ(form->cbxMonth->currentText(), QStringLiteral("3"));
    // Counts rows that have a total rather than rows as such, so wage rows without figures do not
    // matter here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Employee_Wage where decTotal is not null")).toInt(), 0);
    EXPECT_EQ(form->changeState(), TfrmEmployeeWage::Browsing);

    // Without a period that can be made current, "计算" cannot be pressed.
    db().exec(QStringLiteral("update AccountMonth set intIsThis=0"));
    TfrmEmployeeWageCalc dialog(*m_periods, [](int &, int &) { return false; });
    // Called directly because the dialog is not shown here; this is the step that looks for the
    // period and sets the button.
    dialog.FormShow();
    EXPECT_FALSE(dialog.btnCalc->isEnabled());
    EXPECT_EQ(script.texts().last(), QStringLiteral("没有创建结转期间，不能进行下一步！"));
}

// Right after "结转" the grid holds no row of the posted month, the month
// shown again is read-only, and the data side writes no row of it whatever
// its caller says.
TEST_F(WageFormTest, APostedMonthIsNeverWrittenFromTheSheet)
{
    // December is chosen so that posting crosses into the next year and both the year and the
    // month have to be set back later.
    StartMonthAnswer answer(2026, 12);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    form->mnuSaveClick();
    // A copy taken before posting. It later plays the part of outdated rows that somebody still
    // tries to save.
    const QList<WageSheetRow> december = form->rows();
    ASSERT_EQ(december.size(), 1);
    const double total = scalar(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble();
    EXPECT_EQ(total, 3000);
    post(*form);
    ASSERT_EQ(m_periods->Current()->period, 1);
    // The grid may hold no rows or rows of January, but a December row left behind could be edited
    // and saved into the closed month.
    for (const WageSheetRow &r : form->rows())
        EXPECT_EQ(r.period, 1) << r.employeeName.toStdString();
    EXPECT_EQ(form->lblState->text(), QStringLiteral("未结转"));

    // December looked at again, as the month fields and a group click do.
    form->cbxMonth->setCurrentIndex(11);
    form->edtYear->setValue(2026);
    form->TreeView_WokTypeClick(nullptr);
    ASSERT_EQ(form->rows().size(), 1);
    EXPECT_FALSE(form->editable());
    EXPECT_EQ(form->lblState->text(), QStringLiteral("已结转"));
    // Cells without an item are passed over; those that have one must have lost their editable
    // flag.
    for (int c = 0; c < form->DBGE_MonthPay->columnCount(); ++c)
        if (QTableWidgetItem *item = form->DBGE_MonthPay->item(0, c))
            EXPECT_FALSE(item->flags() & Qt::ItemIsEditable) << c;
    script.clear();
    form->mnuSaveClick();
    EXPECT_FALSE(script.texts().contains(QStringLiteral("保存成功！")));

    QList<WageSheetRow> typed = december;
    // Changes the total from 3000 to 999 and marks the row as changed, so that an unchanged row
    // cannot be the reason for writing nothing.
    typed[0].values[QStringLiteral("decTotal")] = 999;
    typed[0].changed = true;
    // The second argument claims that the period is not posted. The save must find out for itself
    // that December is closed and return false.
    EXPECT_FALSE(m_sheet->SaveRows(typed, false));
    EXPECT_EQ(scalar(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), total);
}

// The first part follows one posting through the wizard, the second cancels the confirmation, and
// the third starts without a current period.
TEST_F(WageFormTest, PostingWizardAsksWithThePeriodAndShowsTheNextOneAfterPosting)
{
    StartMonthAnswer answer(2026, 12);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    form->mnuSaveClick();
    script.clear();
    QString before, after, title;
    onNextModal<TfrmEmployeeWageAccount>([&](TfrmEmployeeWageAccount *wizard) {
        title = wizard->windowTitle();
        before = wizard->edtYear->text() + QLatin1Char('-') + wizard->edtMonth->text();
        // The confirmation is answered with the script's default inside this click. When it
        // returns, the posting is done and the wizard's fields already show the new period, which
        // the next line reads.
        wizard->btnAccount->click();
        after = wizard->edtYear->text() + QLatin1Char('-') + wizard->edtMonth->text();
    });
    form->mnuAccountClick();
    EXPECT_EQ(title, QStringLiteral("工资结转"));
    EXPECT_EQ(before, QStringLiteral("2026-12"));
    EXPECT_EQ(after, QStringLiteral("2027-1"));
    // Exactly two messages: the confirmation, whose caption names the period, and the success. The
    // success text mentions new periods because posting December also creates those of the
    // following year.
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("工资结转：当前期间【2026年12月】"));
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("工资结转后，将不能修改当前期间的数据和工资！确定要进行工资结转吗？"));
    EXPECT_EQ(script.shown()[1].text, QStringLiteral("工资结转成功！,并自动创建了新的结转期间！"));
    EXPECT_EQ(form->lblCurrent->text(), QStringLiteral("2027年1月"));
    EXPECT_EQ(form->edtYear->value(), 2027);

    // Cancelling the confirmation posts nothing and keeps the wizard open.
    script.clear();
    script.answer(MessageService::Answer::Cancel);
    // A wizard built on the same periods without the form. It is not shown, so FormShow is called
    // by hand to fill it before the button handler runs.
    TfrmEmployeeWageAccount wizard(*m_periods, [](int &, int &) { return false; });
    wizard.FormShow();
    wizard.btnAccountClick();
    // The result has not become Accepted, and the current period is still January 2027.
    EXPECT_EQ(wizard.result(), 0);
    EXPECT_EQ(m_periods->Current()->year, 2027);
    EXPECT_EQ(m_periods->Current()->period, 1);

    // Without a period that can be made current, "结转" cannot be pressed.
    db().exec(QStringLiteral("update AccountMonth set intIsThis=0"));
    script.clear();
    TfrmEmployeeWageAccount none(*m_periods, [](int &, int &) { return false; });
    none.FormShow();
    EXPECT_FALSE(none.btnAccount->isEnabled());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有创建结转期间，不能进行下一步！")});
}

// Base pays of 1000, 3000 and 2000 are deliberately out of order, so both sort directions move
// rows.
TEST_F(WageFormTest, EnterMovesLikeTabTotalsTheRowAndATitleClickSorts)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 1000);
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 3000);
    employeeWithPay(QStringLiteral("003"), QStringLiteral("王五"), 2000);
    // The bar in an item's name separates the band from the title below it. Both items share the
    // band and differ in the second part.
    wageItem(QStringLiteral("01"), QStringLiteral("奖金|全勤"), 1, 100, QStringLiteral("Item1"));
    wageItem(QStringLiteral("02"), QStringLiteral("奖金|绩效"), 1, 0, QStringLiteral("Item2"));
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    form->show();
    WageGrid *grid = form->DBGE_MonthPay;
    EXPECT_EQ(grid->font().pointSize(), 14);
    // Two levels of titles: the band over its items.
    const int full = int(form->columns().size()) - 3;
    EXPECT_EQ(grid->horizontalHeaderItem(full)->text(), QStringLiteral("奖金\n全勤"));
    EXPECT_EQ(WageGridHeader::Levels(QStringLiteral("奖金|绩效")),
              QStringList({QStringLiteral("奖金"), QStringLiteral("绩效")}));

    // Enter in a cell being edited commits it and moves on like Tab; the
    // row's total follows.
    grid->setFocus();
    grid->setCurrentCell(0, full);
    grid->editItem(grid->item(0, full));
    // While a cell is being edited, indexWidget returns its editor, which lets the keys go to the
    // line edit itself and not to the grid.
    auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(0, full)));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("250"));
    // Return has to commit the text and leave the column. Leaving it triggers the recalculation:
    // 1000 + 250 + 0 = 1250.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(grid->currentColumn(), full + 1);
    EXPECT_NEAR(form->rows()[0].Value("decTotal"), 1250, 1e-9);
    // Enter outside an editor moves on as well.
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(grid->currentColumn(), full + 2);

    // A title click sorts by that column, a second one turns the order.
    const int basePay = 4;
    // Emits the header's signal directly, without a mouse click. Ascending order gives 1000, 2000,
    // 3000, so 李四 comes last.
    grid->horizontalHeader()->sectionClicked(basePay);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("张三"));
    EXPECT_EQ(grid->item(2, 3)->text(), QStringLiteral("李四"));
    grid->horizontalHeader()->sectionClicked(basePay);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("李四"));
    // The form's rows are sorted along with the grid, so a grid row number still finds the right
    // entry in rows().
    EXPECT_EQ(form->rows()[0].employeeName, QStringLiteral("李四"));
    // The typed amount went with its row.
    EXPECT_NEAR(form->rows()[2].Value("decTotal"), 1250, 1e-9);
    // Saving after the sort must still write the amount to its own employee, so the row is read
    // back by name and not by position.
    form->mnuSaveClick();
    EXPECT_NEAR(scalar(QStringLiteral("select decTotal from Employee_Wage where vhrEmployeeName='张三'")).toDouble(),
                1250, 1e-9);
}

} // namespace quellix::test

// The export holds the sheet's rows and then its totals line, the money
// totals as numbers a spreadsheet sums.
TEST_F(WageFormTest, TheExportEndsWithTheTotalsLine)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000);
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    ASSERT_EQ(form->footer->item(0, form->footer->columnCount() - 1)->text(), QStringLiteral("￥5,000.00"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wages.csv"));
    // The file chooser is a shared static hook. It is saved here and replaced by one that picks a
    // format and a path without opening a dialog.
    const auto saved = TGridExportDlg::ChooseExportFile;
    TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
        filterIndex = 2;
        return file;
    };
    form->mnuExportClick();
    // Put back before the checks below, because a failing ASSERT leaves the test at once and would
    // carry the replacement into later tests.
    TGridExportDlg::ChooseExportFile = saved;
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four lines: the titles, two employees and the totals.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("合计,"))) << lines.last().toStdString();
    // The amount contains a comma, so the field has to be enclosed in quotes to remain one column.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(",\"￥5,000.00\""))) << lines.last().toStdString();
}

// The workbook holds every figure of the sheet as a number, the year and the
// month too, and the employee's code and name as text.
TEST_F(WageFormTest, TheWorkbookHoldsEveryFigureAsANumber)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000);
    auto form = open();
    MessageService::Script script;
    calculateAll(*form);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wages.xlsx"));
    const auto saved = TGridExportDlg::ChooseExportFile;
    // Works as in the CSV test, with the filter index that goes with the workbook format.
    TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
        filterIndex = 4;
        return file;
    };
    form->mnuExportClick();
    TGridExportDlg::ChooseExportFile = saved;
    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.isValid());
    // The title row, two employees and the totals row. The loop below looks at rows 1 and 2, the
    // employees.
    ASSERT_EQ(sheet.rowCount(), 4);
    int figures = 0;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const QString title = sheet.cell(0, c).text;
        for (int r = 1; r <= 2; ++r) {
            const XlsxSheet::Cell cell = sheet.cell(r, c);
            if (cell.kind == XlsxSheet::Empty)
                continue;
            // Text is accepted only for the four known codes and names. A figure written as text
            // therefore fails, and the message gives its column title and row.
            const bool word = cell.kind == XlsxSheet::Text && (cell.text == QStringLiteral("张三") || cell.text == QStringLiteral("李四")
                                                               || cell.text == QStringLiteral("001") || cell.text == QStringLiteral("002"));
            EXPECT_TRUE(word || cell.kind == XlsxSheet::Number) << title.toStdString() << " row " << r << ": " << cell.text.toStdString();
            figures += cell.kind == XlsxSheet::Number;
        }
    }
    // Year and month alone give four numbers over two rows, so more than four proves that amounts
    // were exported as numbers too.
    EXPECT_GT(figures, 4);
    const int year = sheet.columnOf(QStringLiteral("年份")), month = sheet.columnOf(QStringLiteral("月份"));
    // Checked before use, since a column that was not found has no valid index to read a cell
    // with.
    ASSERT_GE(year, 0);
    ASSERT_GE(month, 0);
    EXPECT_EQ(sheet.cell(1, year).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, year).number, 2026);
    EXPECT_EQ(sheet.cell(1, month).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, month).number, 3);
}

} // namespace quellix::test
