// The daily business figures of a day of bills, worked out by hand: every
// group, the shop's extra pay mode, and the card-result check.
#include "BackCalcFixture.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/Tdm_UploadRecords.h"
#include "reports/IBusinessDaySources.h"
#include "reports/TDM_Business_Day.h"
#include "reports/ui/TfrmBusiness_Day_Ref.h"
#include "remoteui/Tfm_CardOperateResultAffirmDisposeDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "stock/TDM_Expense.h"
#include "tests/testmain/FakeStockOperator.h"
#include "tests/remote/CallFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QPushButton>

using namespace quellix;
using namespace quellix::test;

namespace {


// Members and stock as fixed figures; income and expense from real bills.
class Sources : public IBusinessDaySources
{
public:
    // Keeps a reference and does not own the expense module, so the module has to outlive this
    // object; the fixture builds it first and frees it later.
    explicit Sources(TDM_Expense &expense) : m_expense(expense) {}
    MemberTotals MemberMoneyTotals(const QDate &first, const QDate &) override
    {
        // Compares just the start of the range, so the failure strikes when a refresh asks for a
        // range that begins on that day. An unset failingDay is a null date and matches no real
        // day.
        if (first == failingDay)
            throw Exception(QStringLiteral("会员服务器没有响应"));
        MemberTotals t;
        // The amount paid is the sum of its two parts, 150 cash and 50 bank card. The other
        // figures all differ from each other, so a value landing in the wrong item shows up.
        t.paid = 200;
        t.cash = 150;
        t.bankCard = 50;
        t.withdrawals = 20;
        t.serviceCharges = 5;
        t.presentMoney = 10;
        t.presentPoints = 3;
        return t;
    }
    void CreditRepaymentTotals(const QDate &, const QDate &, double &cash, double &bankCard, double &free) override
    {
        cash = 15;
        bankCard = 5;
        free = 0;
    }
    void IncomeExpenseTotals(const QDate &first, const QDate &last, double &expense, double &income) override
    {
        // Expense comes before income in this call; swapping the two doubles would still compile
        // and would exchange items 27 and 28.
        m_expense.GetIncomeExpenseTotals(first, last, expense, income);
    }
    double CustomerReturnTotal(const QDate &, const QDate &) override { return 12; }

    // The day whose member totals cannot be had.
    QDate failingDay;

private:
    TDM_Expense &m_expense;
};

// Fixture that puts the daily figures on top of the back-calculation fixture. Bills are written to
// the test database, a group or a whole day is refreshed through m_day, and figures() reads back
// what landed in Business_Day.
class BusinessDayTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        BackCalcTest::SetUp();
        // The clock reads m_now at each call, so a test that moves m_now also moves the time the
        // expense module sees.
        m_keeper.clock = [this] { return m_now; };
        m_keeper.userName = QStringLiteral("店长");
        m_expense = std::make_unique<TDM_Expense>(db(), m_keeper);
        // The order matters from here on: the sources refer to the expense module, and the daily
        // figures refer to the profile and the sources.
        m_sources = std::make_unique<Sources>(*m_expense);
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(db());
        m_day = std::make_unique<TDM_Business_Day>(db(), *m_profile, m_lock, *m_sources, nullptr);
    }
    void TearDown() override
    {
        // Frees the modules in the reverse order of their making, so none is left referring to a
        // freed one, and all are gone before the base fixture takes down what they were built on.
        m_day.reset();
        m_profile.reset();
        m_sources.reset();
        m_expense.reset();
        BackCalcTest::TearDown();
    }
    // Writes a one-line bill through the real module and returns its ID. Type 1 is an expense and
    // 2 an income; 0 leaves a bill with no type. Auditing comes before voiding, so a bill can be
    // voided after it was audited, as the 70 in the first test is.
    int expenseBill(int type, double money, bool audit, bool voided = false)
    {
        TDM_Expense::Bill b;
        b.intBillType = type;
        b.dtmBillDate = kDay;
        b.lines.append({QStringLiteral("水电"), money});
        const int id = m_expense->SaveBill(b);
        // The type is blanked straight in the table after the save, so the row holds null and not
        // 0 when the totals are summed.
        if (type == 0)
            db().exec(QStringLiteral("update Expense_Bill set intBillType=null where intID=?"), {id});
        if (audit)
            m_expense->AuditBill(id, QStringLiteral("店长"), m_now);
        if (voided)
            m_expense->VoidBill(id, QStringLiteral("店长"), m_now);
        return id;
    }
    // Reads the stored figures of one day, keyed by item ID. An item without a row is missing from
    // the map, yet value() gives 0 for it too; use contains() where a missing row and a stored 0
    // must be told apart.
    QMap<int, double> figures(const QDate &day = kDay)
    {
        QMap<int, double> f;
        // The date column is compared as text, so the day has to be spelled with its midnight time
        // or no row matches.
        QSqlQuery q = db().query(QStringLiteral("select intItemID, decValue from Business_Day where dtmDate=?"),
                                 {day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
        while (q.next())
            f[q.value(0).toInt()] = q.value(1).toDouble();
        return f;
    }

    FakeStockOperator m_keeper;
    std::unique_ptr<TDM_Expense> m_expense;
    std::unique_ptr<Sources> m_sources;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TDM_Business_Day> m_day;
    // Off by default, so groups queued by the back-calculation leave Business_Day alone and a test
    // sees just the refreshes it asks for itself.
    bool m_postGroups = false;

    // The back-calculation's queued groups go to the daily figures once a
    // test asks for it.
    void RefreshBusinessGroup(int group, const QDate &day) override
    {
        if (m_postGroups)
            m_day->PostQueuedGroup(group, day);
    }
};

} // namespace

TEST_F(BusinessDayTest, TheFiguresOfADayOfBillsWorkedOutByHand)
{
    Tdm_BackCalc &b = backCalc(QStringLiteral("2;3;1"), {{22, true, true, true, false}, {23, false, true, true, true}});
    // Gives the daily figures the shop's extra pay modes. Items 101, 111 and 191 in the table
    // below come from mode 22.
    m_day->SetPayModeRows(&b);
    // A woman walking in: a service of 100 for 80, paid 50 cash and 30 bank card.
    const int b1 = bill(kDay, 1, 1);
    // line() returns the ID of the bill line it wrote, and the staff share is attached to that ID.
    share(b1, line(b1, 1, 1, 100, 80), 1, true, 80, 8);
    pay(b1, 1, 50);
    pay(b1, 6, 30);
    // A member: a product of 60 off his card, earning 6 points.
    const int b2 = bill(kDay, 2, 3, 7);
    share(b2, line(b2, 2, 1, 60, 60), 2, false, 60, 6);
    pay(b2, 2, 60, 1, 7, 501, 6);
    // A walk-in man paying 40 in extra pay mode 22.
    const int b3 = bill(kDay, 2, 2);
    line(b3, 1, 1, 40, 40);
    pay(b3, 22, 40);
    // A voided bill counts nowhere; pay mode 23 is hidden from the figures.
    const int b4 = bill(kDay, 1, 1, 0, 1);
    // An amount as large as 999 would stand out in the takings, the cash and the average if the
    // voided bill were counted.
    line(b4, 1, 1, 999, 999);
    pay(b4, 1, 999);
    // A deposit of 25 in extra pay mode 22.
    db().exec(QStringLiteral("insert into SaveMoneyBill(intID,dtmBillDate,decMoney) values(70,'2026-03-02',25)"));
    // The 2 ties this payment to deposit 70 and not to a sale, so it lands in item 111 while the
    // 40 of the third bill lands in 101.
    pay(70, 22, 25, 2);
    expenseBill(1, 30, true);
    expenseBill(0, 5, true);      // no type: an expense
    expenseBill(2, 100, true);
    expenseBill(1, 500, false);   // not audited
    expenseBill(2, 70, true, true);   // voided

    m_day->RefreshDay(kDay);
    const QMap<int, double> f = figures();
    // Some sums behind the table: 11 is 80+60+40=180, 12 is 100-80=20, 18 is 180/3=60, 27 is
    // 30+5=35 and 191 is 40+25=65. Item 33 agrees with 50+150+15+100 less 35, 20 and 12, which is
    // 248; item 34 agrees with 30+50+5=85.
    const QMap<int, double> expected = {
        {1, 50},   {2, 60},   {3, 0},    {4, 0},    {5, 0},    {6, 30},   {7, 0},    {8, 0},    {9, 0},   {10, 0},
        {11, 180}, {12, 20},  {13, 120}, {14, 60},  {15, 3},   {16, 1},   {17, 2},   {18, 60},  {19, 1},  {39, 0},
        {40, 0},   {41, 0},   {42, 0},   {43, 0},   {44, 0},   {45, 0},   {46, 0},   {47, 6},   {48, 0},  {20, 200},
        {21, 150}, {22, 50},  {23, 0},   {24, 0},   {25, 0},   {26, 20},  {36, 5},   {37, 10},  {38, 3},  {27, 35},
        {28, 100}, {29, 15},  {30, 5},   {31, 0},   {32, 12},  {33, 248}, {34, 85},  {35, 393}, {101, 40}, {111, 25},
        {191, 65},
    };
    // The maps are compared whole, so a surplus item fails the test just as a wrong value does.
    // That is how a figure for the hidden pay mode would be noticed.
    EXPECT_EQ(f, expected);

    // The last payment in mode 22 is voided: its takings figure goes at once,
    // here and on the server, the day sum with group 6.
    Tdm_UploadRecords upload(settings(), m_lock);
    upload.Start(false);
    b.SetUploadQueue(&upload);
    // The row's ID has to be read before the refresh deletes the row, because the upload queue
    // names the deleted row by this ID.
    const int row101 = cell(QStringLiteral("select intID from Business_Day where intItemID=101")).toInt();
    // Voids the bill directly in the table, so no figure changes until a group is refreshed.
    db().exec(QStringLiteral("update Sale_Bill set intBackOut=1 where intID=?"), {b3});
    m_day->RefreshGroup(1, kDay);
    EXPECT_FALSE(figures().contains(101));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable='business_day' and intKeyID=? and "
                                  "intAction=2"),
                   {row101})
                  .toInt(),
              1);
    // Group 1 leaves the day sum alone, so it still holds 40+25. Group 6 then recomputes it
    // without the voided 40, which leaves the deposit's 25.
    EXPECT_EQ(figures().value(191), 65);
    m_day->RefreshGroup(6, kDay);
    EXPECT_EQ(figures().value(191), 25);
    // The upload object is local to this test while the back-calculation lives on in the fixture,
    // so the pointer is taken back before the object goes.
    b.SetUploadQueue(nullptr);
}

TEST_F(BusinessDayTest, ADayWithoutBillsClearsTheReceivablePerBill)
{
    backCalc();
    const int id = bill(kDay, 1, 1);
    line(id, 1, 1, 50, 50);
    m_day->RefreshGroup(1, kDay);
    EXPECT_EQ(figures().value(18), 50);
    db().exec(QStringLiteral("delete from Sale_Bill"));
    m_day->RefreshGroup(1, kDay);
    // With no bills left there is nothing to divide by: the average of 50/1 has to become 0 and
    // neither keep its old value nor turn into a number that is not finite.
    EXPECT_EQ(figures().value(18), 0);
    EXPECT_EQ(figures().value(15), 0);
}

TEST_F(BusinessDayTest, AQueuedGroupRunsOnTheModulesThread)
{
    Tdm_BackCalc &b = backCalc();
    m_postGroups = true;
    expenseBill(2, 100, true);
    // This fixture never calls SetBackCalc on the expense module, so auditing the bill queued
    // nothing and the task below is the only one.
    EXPECT_EQ(b.QueuedTasks().size(), 0);   // no queue handed to the bills here
    b.AddDayTask(4, 0, kDay);
    b.RunQueueNow(1);
    // The group is posted to the event loop and not run inside RunQueueNow, so the figure is there
    // once the events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(figures().value(28), 100);
}

TEST_F(BusinessDayTest, TheCardResultCheckFindsAPlantedMismatchAndTheDialogDisposesOfIt)
{
    Tdm_BackCalc &b = backCalc();
    const int id = bill(kDay, 2, 3, 7);
    line(id, 1, 1, 60, 60);
    pay(id, 2, 60, 1, 7, 501);
    MemTable heartbeat;
    Tdm_BackCalc::DefineCardResultFields(heartbeat);
    heartbeat.open();
    const QDateTime at(kDay, QTime(10, 0));
    // Detail 501 is the card payment written above with the same 60, so this record is confirmed.
    // Detail 777 has no payment behind it and becomes the first mismatch.
    heartbeat.appendRecord({1, 1, 501, QStringLiteral("K7"), QStringLiteral("B1"), QString(), 60.0, 0.0, at});
    heartbeat.appendRecord({2, 1, 777, QStringLiteral("K7"), QStringLiteral("B9"), QString(), 35.0, 0.0, at});
    heartbeat.appendRecord({3, 99, 5, QStringLiteral("K8"), QStringLiteral("B8"), QString(), 1.0, 0.0, at});
    b.StartCardResultAffirm(heartbeat);
    // The check runs beside the test, so its results are read after this wait. By then the
    // heartbeat table has been emptied and two of its three records stand as mismatches.
    b.WaitCardResultCheck();
    EXPECT_EQ(heartbeat.rowCount(), 0);
    MemTable &mismatches = b.CardResultMismatches();
    ASSERT_EQ(mismatches.rowCount(), 2);
    mismatches.first();
    EXPECT_EQ(mismatches.value(QStringLiteral("intDetailID")).toInt(), 777);
    EXPECT_TRUE(b.ShouldPromptMismatches());
    // The feedback to the server goes out through the event loop. It names record 1, which was
    // found, and leaves out record 2.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_sent.size(), 1);
    EXPECT_TRUE(m_sent.first().startsWith(QStringLiteral("shop_cardoperateresultaffirmfeedback_hasrecord|Result="), Qt::CaseInsensitive)) << m_sent.first().toStdString();
    EXPECT_TRUE(QUrl::fromPercentEncoding(m_sent.first().toUtf8()).contains(QStringLiteral("<Record ID=\"1\"/>")))
        << m_sent.first().toStdString();
    EXPECT_FALSE(QUrl::fromPercentEncoding(m_sent.first().toUtf8()).contains(QStringLiteral("ID=\"2\"")));

    CallModule m;
    m.svr->Login(Tdm_RemoteSvr::MainServer);
    // The reply has to be in place before the button is clicked, since the click makes the call
    // and the row is dropped after the server's answer.
    m.main.answer(QStringLiteral("shop_cardoperateresultaffirmfeedback_cancel"), okReply());
    Tfm_RemoteCallWaitDlg wait;
    wait.SetTickMSec(20);
    MessageService::Script script;
    Tfm_CardOperateResultAffirmDisposeDlg dlg(mismatches, true, *m.svr, &wait);
    EXPECT_TRUE(dlg.MemoText().contains(QStringLiteral("B9")));
    dlg.CancelButton()->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("撤销操作完成")});
    // Cancelling disposes of one record at a time: of the two mismatches the other one stays.
    EXPECT_EQ(mismatches.rowCount(), 1);
}

TEST_F(BusinessDayTest, TheRefreshDialogRefreshesEveryDayOfItsRange)
{
    backCalc();
    // The days get 10, 20 and 30, so each day's item 11 tells which day it was computed from.
    for (int d = 0; d < 3; ++d)
        line(bill(kDay.addDays(d), 1, 1), 1, 1, 10 * (d + 1), 10 * (d + 1));
    {
        // A script of its own in an inner block keeps this refusal apart from the messages of the
        // second dialog. The reversed range is refused before the question is asked, so no answer
        // is scripted.
        MessageService::Script script;
        TfrmBusiness_Day_Ref dlg(*m_day, kDay.addDays(1), kDay);
        dlg.RefreshButton()->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("开始日期不能大于结束日期")});
    }
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    TfrmBusiness_Day_Ref dlg(*m_day, kDay, kDay.addDays(1));
    dlg.RefreshButton()->click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否开始刷新经营状况？"), QStringLiteral("刷新数据完成")}));
    EXPECT_EQ(figures(kDay).value(11), 10);
    EXPECT_EQ(figures(kDay.addDays(1)).value(11), 20);
    // The third day has a bill but lies past the end of the range, so it must have no row at all;
    // a stored 0 would be wrong too.
    EXPECT_FALSE(figures(kDay.addDays(2)).contains(11));
}

// A day whose member totals fail keeps its old member figures, the other
// groups and days are refreshed, the failure is logged and the person who
// asked is told which day failed and why, never "刷新数据完成".
TEST_F(BusinessDayTest, TheRefreshDialogTellsTheDaysThatFailed)
{
    backCalc();
    QStringList logged;
    m_day->Log = [&logged](const QString &text) { logged.append(text); };
    for (int d = 0; d < 3; ++d)
        line(bill(kDay.addDays(d), 1, 1), 1, 1, 10 * (d + 1), 10 * (d + 1));
    // Plants 77 as the old member figure of the middle day. The sources would give 200, so the
    // value left at the end tells whether the failed group was overwritten.
    db().exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values(?,20,77)"),
              {kDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
    m_sources->failingDay = kDay.addDays(1);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    TfrmBusiness_Day_Ref dlg(*m_day, kDay, kDay.addDays(2));
    dlg.RefreshButton()->click();
    ASSERT_EQ(script.texts().size(), 2);
    const QString told = script.texts().at(1);
    EXPECT_NE(told, QStringLiteral("刷新数据完成"));
    EXPECT_TRUE(told.contains(QStringLiteral("以下日期的数据刷新失败"))) << told.toStdString();
    EXPECT_TRUE(told.contains(kDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("会员服务器没有响应"))) << told.toStdString();
    // A day that went well must not be named, or the user could not tell which one to refresh
    // again.
    EXPECT_FALSE(told.contains(kDay.toString(QStringLiteral("yyyy-MM-dd")))) << told.toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("刷新经营状况失败："))) << logged.first().toStdString();
    // The failed group keeps its old figure; the day's other groups and the
    // days around it are refreshed.
    EXPECT_EQ(figures(kDay.addDays(1)).value(20), 77);
    EXPECT_EQ(figures(kDay.addDays(1)).value(11), 20);
    EXPECT_EQ(figures(kDay).value(11), 10);
    EXPECT_EQ(figures(kDay.addDays(2)).value(11), 30);
    // The 200 on the last day shows that the run went on past the failure and fetched member
    // totals again.
    EXPECT_EQ(figures(kDay.addDays(2)).value(20), 200);
}

TEST_F(BusinessDayTest, Picture)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    TfrmBusiness_Day_Ref dlg(*m_day, kDay, kDay.addDays(6));
    dlg.show();
    // Waits until the window is on screen, so that the grabbed picture shows it laid out and
    // painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.grab().save(QDir(dir).filePath(QStringLiteral("BusinessDayRef.png")));
}
