// The income and expense bills: saved, audited (uploaded and queued for the
// day's figures), voided, deleted; a failed save says so; the bill window and
// the batch audit driven through their widgets.
#include "BackCalcFixture.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"
#include "stock/TDM_Expense.h"
#include "reports/ui/Tfm_DayTurnoverBackCalcWaiting.h"
#include "stock/ui/ExpenseForms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <limits>

using namespace quellix;
using namespace quellix::test;

namespace {


// The upload queue as the bills feed it.
class RecordingUpload : public IUploadQueue
{
public:
    void Enqueue(const QString &tag, const QString &guid, int keyId, int, bool) override
    {
        // Each entry reads as tag, colon and row ID, with "+guid" added when a GUID was passed.
        // The GUID itself differs from run to run, so just its presence is noted.
        rows << QStringLiteral("%1:%2%3").arg(tag).arg(keyId).arg(guid.isEmpty() ? QString() : QStringLiteral("+guid"));
    }
    QStringList rows;
};

// Fixture for the expense module and its windows. The module takes its clock, user and bill codes
// from Keeper and the windows take theirs from FormHost; both read the fixture's fields, so a test
// changes the user or the void rule by setting a field.
class ExpenseTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        BackCalcTest::SetUp();
        m_expense = std::make_unique<TDM_Expense>(db(), m_keeper);
        // Just the upload queue is connected here. A test that wants to see day tasks connects the
        // back-calculation itself.
        m_expense->SetUploadQueue(&m_upload);
    }
    void TearDown() override
    {
        // The module holds on to the keeper and the upload queue, which are members of this
        // fixture, so it is freed while they and the database still exist.
        m_expense.reset();
        BackCalcTest::TearDown();
    }
    // The windows' neighbours: the test's clock and user, the void rule it
    // sets, a consenting administrator and, unless a test scripts it, the
    // shared list window as the finder.
    struct FormHost final : IExpenseFormHost
    {
        // Keeps a reference to the fixture and copies nothing, so a change of m_now, m_userName or
        // m_onlyToday also reaches a window that is already open.
        explicit FormHost(ExpenseTest &t) : t(t) {}
        QDateTime Now() override { return t.m_now; }
        QString UserName() override { return t.m_userName; }
        bool OnlyBackOutToday() override { return t.m_onlyToday; }
        bool ConfirmVoid(QWidget *) override { return true; }
        int FindBill(TDM_Expense &expense, QWidget *parent, bool &startNew) override
        {
            // An empty findBill falls through to the real list window, which would wait for a
            // user; a test that clicks the find button therefore sets findBill first.
            return findBill ? findBill(parent, startNew) : ExpenseForms::ChooseBill(expense, parent, startNew);
        }
        ExpenseTest &t;
        std::function<int(QWidget *parent, bool &startNew)> findBill;
    } m_formHost{*this};
    // The pointers are borrowed from the fixture, so a window built with them must be gone before
    // TearDown. The tests keep their windows as locals for that reason.
    ExpenseFormServices services()
    {
        ExpenseFormServices s;
        s.expense = m_expense.get();
        s.host = &m_formHost;
        return s;
    }
    // Saves a one-line bill and returns its ID. It is left unaudited, so it counts in no total
    // until a test audits it.
    int saved(int type, double money, const QDate &day = kDay)
    {
        TDM_Expense::Bill b;
        b.intBillType = type;
        b.dtmBillDate = day;
        b.vhrRemark = QStringLiteral("房租");
        b.lines.append({QStringLiteral("房租"), money});
        return m_expense->SaveBill(b);
    }

    // The bills' maker as the test's fields say when each bill is written.
    struct Keeper final : IStockOperator
    {
        explicit Keeper(ExpenseTest &t) : t(t) {}
        QDateTime Now() override { return t.m_now; }
        int UserID() override { return t.m_user; }
        QString UserName() override { return t.m_userName; }
        QString ShopName() override { return QString(); }
        int StationID() override { return 3; }
        QString MakeNewCode(const QString &sql, const QString &kind) override
        {
            // Checked at each save, so a bill that asks for a code of another kind fails whichever
            // test is running.
            EXPECT_EQ(kind, QStringLiteral("店内开支单据号"));
            // Takes the number the query gives, adds one and pads it to six digits. With no bills
            // yet the query's result reads as 0, so the first code is 000001.
            return QStringLiteral("%1").arg(t.db().scalar(sql).toInt() + 1, 6, 10, QLatin1Char('0'));
        }
        ExpenseTest &t;
    } m_keeper{*this};
    std::unique_ptr<TDM_Expense> m_expense;
    RecordingUpload m_upload;
    int m_user = 5;
    QString m_userName = QStringLiteral("店长");
    bool m_onlyToday = false;
};

} // namespace

TEST_F(ExpenseTest, ABillIsSavedAuditedVoidedAndCountedInTheDaysFigures)
{
    Tdm_BackCalc &b = backCalc();
    // Without this link auditing would still stamp the bill, but no task for the day's figures
    // would be queued.
    m_expense->SetBackCalc(&b);
    const int id = saved(1, 120);
    // Joins the fields into one string so a single comparison covers them all. The like test
    // yields 1 when the GUID is wrapped in braces.
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode || '/' || intFillManID || '/' || vhrFillMan || '/' || intStationID || '/' || "
                                  "intInStati || '/' || (uGUID like '{%}') from Expense_Bill"))
                  .toString(),
              QStringLiteral("000001/5/店长/3/1/1"));
    // Starting from -1 shows that the call really writes both values: an untouched variable could
    // not pass for a total of 0.
    double expense = -1, income = -1;
    m_expense->GetIncomeExpenseTotals(kDay, kDay, expense, income);
    // The bill of 120 is saved but not yet audited, and an unaudited bill counts as nothing.
    EXPECT_EQ(expense, 0);
    ASSERT_TRUE(m_expense->AuditBill(id, QStringLiteral("店长"), m_now));
    EXPECT_TRUE(m_expense->GetAuditTime(id));
    // Auditing queues the bill first, with its GUID, and then its line, whose ID is 1 as the first
    // row of the entry table.
    EXPECT_EQ(m_upload.rows, (QStringList{QStringLiteral("expense_bill:%1+guid").arg(id), QStringLiteral("expense_billentry:1")}));
    ASSERT_EQ(b.QueuedTasks().size(), 1);
    EXPECT_EQ(b.QueuedTasks().first().type, 4);
    // The task starts at midnight of the bill's day, although the bill is audited later in the
    // day, because the figures are kept per whole day.
    EXPECT_EQ(b.QueuedTasks().first().start, QDateTime(kDay, QTime(0, 0)));
    m_expense->GetIncomeExpenseTotals(kDay, kDay, expense, income);
    EXPECT_EQ(expense, 120);
    EXPECT_EQ(income, 0);
    ASSERT_TRUE(m_expense->VoidBill(id, QStringLiteral("店长"), m_now));
    EXPECT_TRUE(m_expense->GetBackOutTime(id));
    m_expense->GetIncomeExpenseTotals(kDay, kDay, expense, income);
    // Voiding takes the 120 out again although the audit stamp stays behind.
    EXPECT_EQ(expense, 0);
    // An ID that does not exist is answered with false and not with an exception, so callers have
    // to look at the result.
    EXPECT_FALSE(m_expense->AuditBill(9999, QStringLiteral("店长"), m_now));
}

TEST_F(ExpenseTest, ASecondSaveKeepsTheMakerAndRecordsTheEditor)
{
    TDM_Expense::Bill b;
    b.dtmBillDate = kDay;
    b.lines.append({QStringLiteral("水费"), 30});
    m_expense->SaveBill(b);
    m_user = 6;
    m_userName = QStringLiteral("收银员");
    b.lines.append({QStringLiteral("电费"), 20});
    // The first save wrote the new ID back into b, which makes this second save an update of the
    // same bill. The maker therefore stays and the second user goes in as the editor.
    m_expense->SaveBill(b);
    EXPECT_EQ(cell(QStringLiteral("select vhrFillMan || '/' || vhrEditMan || '/' || dtmEditDT from Expense_Bill")).toString(),
              QStringLiteral("店长/收银员/2026-03-02 18:00:00"));
    // The lines are replaced and not added to: 30+20 in two rows. Appending would have given three
    // rows and 80.
    EXPECT_EQ(cell(QStringLiteral("select count(*) || ':' || sum(decPayMoney) from Expense_BillEntry")).toString(),
              QStringLiteral("2:50.0"));
}

TEST_F(ExpenseTest, AFailedSaveSaysSoAndWritesNothing)
{
    // The trigger lets the bill itself be written and fails on its line, so the test can see
    // whether a half-written bill is left behind.
    db().exec(QStringLiteral("create trigger refuse before insert on Expense_BillEntry begin select raise(abort,'磁盘已满'); end"));
    TDM_Expense::Bill b;
    b.dtmBillDate = kDay;
    b.lines.append({QStringLiteral("水费"), 30});
    try {
        m_expense->SaveBill(b);
        FAIL() << "saved";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存失败："))) << e.message().toStdString();
    }
    // The ID has to stay 0 after a failure; otherwise the next save of the same object would try
    // to update a bill that was never stored.
    EXPECT_EQ(b.intID, 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Expense_Bill")).toInt(), 0);
}

TEST_F(ExpenseTest, AnAmountThatIsNoNumberIsRefusedAndNothingIsWritten)
{
    // NaN needs a check of its own, as it is neither below nor above any limit. The huge negative
    // amount is finite but is refused with the same words, so the range is tested before the sign;
    // -50 in the next test gets the message about negative amounts.
    for (const double money : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
        TDM_Expense::Bill b;
        b.dtmBillDate = kDay;
        b.lines.append({QStringLiteral("水费"), money});
        try {
            m_expense->SaveBill(b);
            ADD_FAILURE() << "saved " << money;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("金额有误"));
        }
    }
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Expense_Bill")).toInt(), 0);
}

// An income or expense bill of -50 would book the money the other way under
// the bill's type: refused in words on both types, nothing written.
TEST_F(ExpenseTest, ANegativeAmountIsRefusedOnEitherType)
{
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        try {
            // saved() names its line 房租, and the refusal opens with that name so that the user can
            // find the line in a longer bill.
            saved(type, -50);
            ADD_FAILURE() << "saved";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("房租 金额不能为负数！"));
        }
    }
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Expense_Bill")).toInt(), 0);
}

TEST_F(ExpenseTest, TheBillWindowSavesAuditsAndRefusesChangesToALockedBill)
{
    MessageService::Script script;
    // Answers are scripted before the click, because the question comes up inside the click and is
    // answered from the script.
    script.answer(MessageService::Answer::Yes);   // 保存成功,是否审核？
    // A bill ID of 0 opens the window on a new, unsaved bill.
    TfrmExpenseBill form(services(), 0, 1);
    EXPECT_EQ(form.State(), TfrmExpenseBill::New);
    // The box counts from 0 and the bill types from 1, so index 1 is stored as type 2, as the
    // query below shows.
    form.TypeBox()->setCurrentIndex(1);
    form.Lines()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("卖废品")));
    form.Lines()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("35.5")));
    // The total follows each edit of the amount column, before anything is saved.
    EXPECT_EQ(form.TotalLabel()->text(), QStringLiteral("合计  ￥35.50"));
    form.Button(QStringLiteral("保存"))->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功,是否审核？")});
    // The scripted Yes audits the bill within the same click, so the window is already locked when
    // the next buttons are pressed.
    EXPECT_EQ(form.StampLabel()->text(), QStringLiteral("已审"));
    EXPECT_EQ(cell(QStringLiteral("select intBillType || '/' || (dtmAuditTime is not null) from Expense_Bill")).toString(),
              QStringLiteral("2/1"));
    form.Button(QStringLiteral("删除"))->click();
    form.Button(QStringLiteral("审核"))->click();
    // mid(1) skips the save question. Each locked button gives one plain message and asks nothing,
    // so no more answers are needed.
    EXPECT_EQ(script.texts().mid(1), (QStringList{QStringLiteral("不能删除!"), QStringLiteral("此单据是已审核单据!")}));
    EXPECT_TRUE(form.RemarkEdit()->isReadOnly());
}

TEST_F(ExpenseTest, VoidingRules)
{
    struct Case
    {
        const char *name;
        bool audit;
        QDate day;
        bool onlyToday;
        QString shown;
    };
    // The test's clock stands on kDay, so the day before is "not today". The cases run from the
    // first rule to the last: unaudited, audited but too old, and then one that passes both.
    const QList<Case> cases = {
        {"not audited", false, kDay, false, QStringLiteral("作废失败,此单据未审核,可以删除.")},
        {"yesterday, only today", true, kDay.addDays(-1), true, QStringLiteral("作废失败,只能作废当天的单据.")},
        {"today", true, kDay, true, QStringLiteral("作废成功!")},
    };
    for (const Case &c : cases) {
        const int id = saved(1, 10, c.day);
        if (c.audit)
            m_expense->AuditBill(id, m_userName, m_now);
        // The host reads this field when the window asks, so it is set before VoidBill is called.
        m_onlyToday = c.onlyToday;
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        TfrmExpenseBill form(services(), id, 1);
        form.VoidBill();
        // Compares just the last message, so a question asked ahead of the outcome does not
        // disturb the comparison.
        EXPECT_EQ(script.texts().last(), c.shown) << c.name;
    }
}

TEST_F(ExpenseTest, NavigationWrapsRoundAtBothEnds)
{
    // The last bill has another type than the first two, so the walk also shows that the arrows do
    // not stop at a change of type.
    const int first = saved(1, 1), second = saved(1, 2), last = saved(2, 3);
    TfrmExpenseBill form(services(), first, 1);
    form.Navigate(TDM_Expense::Previous);
    EXPECT_EQ(form.Bill().intID, last);
    form.Navigate(TDM_Expense::Next);
    EXPECT_EQ(form.Bill().intID, first);
    form.Navigate(TDM_Expense::Next);
    EXPECT_EQ(form.Bill().intID, second);
}

TEST_F(ExpenseTest, BatchAuditAuditsOnlyTheTickedBills)
{
    const int a = saved(1, 1), b = saved(1, 2), c = saved(2, 3);
    {
        // The inner block ends this dialog and its script first, so its message does not mix with
        // those of the real run. Nothing is ticked, so the audit is refused.
        MessageService::Script script;
        TfrmExpenseAuditBatch dlg(services());
        dlg.Audit();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择单据,再审核")});
    }
    MessageService::Script script;
    TfrmExpenseAuditBatch dlg(services());
    ASSERT_EQ(dlg.Grid()->rowCount(), 3);
    dlg.SelectAll();
    // Row 1 is bill b, as the grid lists the bills in the order they were saved. Inverting twice
    // brings the ticks back to rows 0 and 2; a single inversion would audit b alone.
    dlg.Grid()->item(1, 0)->setCheckState(Qt::Unchecked);
    dlg.InvertSelection();
    dlg.InvertSelection();
    dlg.Audit();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("审核完成!")});
    // The bar shows a percentage, so it ends at 100 even though two bills were audited.
    EXPECT_EQ(dlg.Progress()->value(), 100);
    EXPECT_TRUE(m_expense->GetAuditTime(a));
    EXPECT_FALSE(m_expense->GetAuditTime(b));
    EXPECT_TRUE(m_expense->GetAuditTime(c));
}

TEST_F(ExpenseTest, Pictures)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    const int id = saved(2, 1250.5);
    saved(1, 80);
    m_expense->AuditBill(id, m_userName, m_now);
    TfrmExpenseBill form(services(), id, 1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab().save(QDir(dir).filePath(QStringLiteral("ExpenseBill.png")));
    TfrmExpenseAuditBatch batch(services());
    batch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&batch));
    batch.grab().save(QDir(dir).filePath(QStringLiteral("ExpenseAuditBatch.png")));
    TfrmExpenseGoto go;
    go.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&go));
    go.grab().save(QDir(dir).filePath(QStringLiteral("ExpenseGoto.png")));
    // The callback never reports an end, so the window stays open for the picture.
    Tfm_DayTurnoverBackCalcWaiting wait(1, [] { return false; });
    wait.show();
    wait.Tick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    wait.grab().save(QDir(dir).filePath(QStringLiteral("BackCalcWaiting.png")));
}

TEST_F(ExpenseTest, TheWaitWindowCountsFromItsStartAndClosesWhenTheRunEnds)
{
    std::atomic<bool> done{false};
    // The window asks this callback whether the run has ended. The flag is captured by reference
    // and must outlive the window, so it is declared first.
    Tfm_DayTurnoverBackCalcWaiting wait(1, [&done] { return done.load(); });
    // One tick by hand already gives 2 seconds, so the count does not begin at 0. Ticking by hand
    // keeps this check free of real time.
    wait.Tick();
    EXPECT_EQ(wait.WaitText(), QStringLiteral("本次计算已进行了 2 秒."));
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("正在汇总数据 >"));
    // The run ends while the window is up and has counted a second on its
    // own clock (so it has looked for the end before); only then may it close.
    QTimer shown;
    // exec() below blocks this function, so the flag has to be raised from a timer that fires
    // inside the window's own event loop.
    shown.setInterval(10);
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (wait.isVisible() && wait.Ticks() >= 2) {
            shown.stop();
            done = true;
        }
    });
    shown.start();
    QElapsedTimer t;
    t.start();
    wait.exec();
    EXPECT_TRUE(done.load());
    // A generous limit: it tells a window that closes by itself soon after the end from one that
    // lingers, without failing on a slow machine.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(ExpenseTest, EnterWalksTheHeaderAndOffersToSaveFromTheRemark)
{
    TfrmExpenseBill form(services(), 0, 1);
    form.show();
    // A widget has the focus only while its window is the active one, so without this line
    // hasFocus() would be false however Enter behaved.
    QApplication::setActiveWindow(&form);
    form.TypeBox()->setFocus();
    QTest::keyClick(form.TypeBox(), Qt::Key_Return);
    EXPECT_TRUE(form.DateEdit()->hasFocus());
    form.Lines()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("水费")));
    form.Lines()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("12")));
    MessageService::Script script;
    // The answers are used up in order: Yes stores the bill and No leaves it unaudited, which is
    // why the query below looks for a row without an audit time.
    script.answer(MessageService::Answer::Yes);   // 是否保存此单据？
    script.answer(MessageService::Answer::No);    // 保存成功,是否审核？
    QTest::keyClick(form.RemarkEdit(), Qt::Key_Return);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否保存此单据？"), QStringLiteral("保存成功,是否审核？")}));
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Expense_Bill where dtmAuditTime is null")).toInt(), 1);
}

TEST_F(ExpenseTest, FindShowsTheChosenBillOrStartsANewOne)
{
    const int first = saved(1, 1);
    saved(2, 2);
    ExpenseFormServices s = services();
    int chosen = first;
    bool wantsNew = false;
    // Captures chosen and wantsNew by reference, so setting them later changes what the finder
    // answers. The services hold a pointer to the host, so a finder set after services() was
    // called still takes effect.
    m_formHost.findBill = [&](QWidget *, bool &startNew) {
        startNew = wantsNew;
        return chosen;
    };
    MessageService::Script script;
    script.answer(MessageService::Answer::No);   // the new bill is not kept
    TfrmExpenseBill form(s, 0, 1);
    // Moves to the other bill first, so that ending up on the first one can only come from the
    // find.
    form.Navigate(TDM_Expense::Last);
    form.Button(QStringLiteral("查找"))->click();
    EXPECT_EQ(form.Bill().intID, first);
    wantsNew = true;
    form.FindBill();
    EXPECT_EQ(form.State(), TfrmExpenseBill::New);
    // chosen still holds the first bill's ID here, so a request for a new bill wins over the ID
    // that is returned with it.
    EXPECT_EQ(form.Bill().intID, 0);
}
