/*
 * Checks the queue of today's reminder SMS and the window that sends it. The fixture is itself the
 * queue's source of figures, members and products, so a test fills plain members, and the queue
 * compares them with the log of sent messages in a real database. The window tests reuse that
 * fixture and add a sender that records what it is given. A message that was sent is logged, and
 * the log lowers the unsent count and takes the message off the list.
 */
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "core/gui/MessageService.h"
#include "messaging/TDM_SMSSendQueue.h"
#include "messaging/ui/TFram_SMSSendQueue.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "tests/testmain/TestText.h"

#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace quellix::test {

// Today's reminder SMS over a database made by the upgrade script and
// reminder sources the test fills: figures, members and products.
class SendQueueTest : public TemplateDatabaseTest, public TDM_SMSSendQueue::ISources
{
protected:
    // The queue is given the fixture as its sources and is initialised before any test body runs.
    // The list gets its fields here once, and the tests then rebuild its rows for one category
    // after another.
    void SetUp() override
    {
        const QString file = m_dir.filePath(QStringLiteral("QuellixDB.db"));
        ASSERT_TRUE(copyTemplateTo(file));
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("send-queue-test"));
        db->open();
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);

        queue = std::make_unique<TDM_SMSSendQueue>(*db, *profile, *this);
        queue->Init();
        TDM_SMSSendQueue::DefineQueueFields(list);
    }

    // The sources over the fixture's members.
    int RemindFigure(int c) override { return figures[c]; }
    QDateTime Now() override { return now; }
    QString ShopName() override { return QStringLiteral("丽人坊"); }
    // One day after the test's clock, so a test can tell this date from today's when it checks
    // which one the queue asked for.
    QDate BirthRemindDate() override { return now.date().addDays(1); }
    QStringList BirthdayMobiles(const QDate &date) override
    {
        birthdayAskedFor = date;
        return birthdays;
    }
    void LoadMemberRemind(MemTable &t, const QDate &date) override
    {
        t.setFields({{QStringLiteral("intMemberID"), FieldType::Integer},
                     {QStringLiteral("vhrRemindContent"), FieldType::String}});
        t.open();
        for (const auto &r : reminders)
            t.appendRecord({r.first, r.second});
        remindAskedFor = date;
    }
    // An unknown member gives an empty number.
    QString MemberMobile(int id) override { return mobiles.value(id); }
    double CreditBegin() override { return 100.0; }
    double CreditEnd() override { return 900.0; }
    // The queue takes this count as the size of the page it asks for, so it has to match the rows
    // that CreditMembers hands out.
    int CreditMemberCount(double, double) override { return int(credits.size()); }
    void CreditMembers(int first, int size, MemTable &t, double, double) override
    {
        // The page asked for is only recorded; the rows below are handed out whole, whatever the
        // page.
        pageAsked = {first, size};
        t.setFields({{QStringLiteral("Name"), FieldType::String},
                     {QStringLiteral("MobilePhone"), FieldType::String},
                     {QStringLiteral("MoneySurplus"), FieldType::Float}});
        t.open();
        for (const auto &c : credits)
            t.appendRecord({c.name, c.mobile, c.owed});
    }
    QString StockAlarmTel() override { return alarmTel; }
    void LowStockProducts(MemTable &t) override
    {
        t.setFields({{QStringLiteral("vhrName"), FieldType::String},
                     {QStringLiteral("decTotalAmount"), FieldType::Float},
                     {QStringLiteral("decLowerLimit"), FieldType::Float}});
        t.open();
        for (const auto &p : products)
            t.appendRecord({p.name, p.amount, p.limit});
    }

    void log(int category, const QString &number, const QString &text, const QDateTime &at)
    {
        // The leading 0 names no existing row, so each call appends one to the log.
        queue->LogSentSMS(0, category, number, text, at);
    }
    void log(int category, const QString &number, const QString &text = QStringLiteral("x")) { log(category, number, text, now); }
    // Builds the category's list and returns each row as "number|text", so a test can compare a
    // whole list at once. Every build replaces the rows of the one before.
    QStringList listed(int category)
    {
        queue->BuildCategoryList(category, list);
        QStringList rows;
        for (list.first(); !list.eof(); list.next())
            rows << list.asString(QStringLiteral("vhrSMSTel")) + QLatin1Char('|') + list.asString(QStringLiteral("vhrContent"));
        return rows;
    }

    struct Credit
    {
        QString name, mobile;
        double owed;
    };
    struct Product
    {
        QString name;
        double amount, limit;
    };

    // Members are destroyed in reverse order: the queue goes before the profile and the database
    // it was built on, and the folder with the database file goes after them.
    QTemporaryDir m_dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    std::unique_ptr<TDM_SMSSendQueue> queue;
    MemTable list;
    std::map<int, int> figures;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(10, 0));
    QStringList birthdays;
    QDate birthdayAskedFor, remindAskedFor;
    QList<QPair<int, QString>> reminders;
    QHash<int, QString> mobiles;
    QList<Credit> credits;
    // Stays at -1, -1 until a page is asked for, which lets a test prove that none was.
    QPair<int, int> pageAsked{-1, -1};
    QString alarmTel;
    QList<Product> products;
};

// Numbers outside the known categories give an empty name. The automatic categories leave out 3, 4
// and 5, and their numbers and names come in the same order, so the two lists can be matched by
// position.
TEST_F(SendQueueTest, CategoryNamesAndTheSendListOrder)
{
    EXPECT_EQ(TDM_SMSSendQueue::GetCategoryName(1), QStringLiteral("会员生日提醒"));
    EXPECT_EQ(TDM_SMSSendQueue::GetCategoryName(5), QStringLiteral("顾客久未来店提醒"));
    EXPECT_EQ(TDM_SMSSendQueue::GetCategoryName(0), QString());
    EXPECT_EQ(TDM_SMSSendQueue::GetCategoryName(8), QString());
    QStringList numbers, names;
    TDM_SMSSendQueue::GetAutoCategories(numbers);
    TDM_SMSSendQueue::GetAutoCategoryNames(names);
    EXPECT_EQ(numbers, (QStringList{"1", "2", "6", "7"}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("会员生日提醒"), QStringLiteral("顾客提醒"), QStringLiteral("库存报警"),
                                  QStringLiteral("顾客挂账")}));
}

// One row of the table: the source's figure, the messages logged today and yesterday, and the
// unsent count that must come out.
struct UnsentCase
{
    int figure;
    int loggedToday;
    int loggedYesterday;
    int unsent;
};

class SendQueueUnsent : public SendQueueTest, public ::testing::WithParamInterface<UnsentCase>
{
};

TEST_P(SendQueueUnsent, FigureLessTodaysLogNeverBelowZero)
{
    const UnsentCase c = GetParam();
    figures[1] = c.figure;
    // The counter supplies the last digit, so the numbers differ and stay eleven digits long as
    // long as a row logs no more than ten.
    for (int i = 0; i < c.loggedToday; ++i)
        log(1, QStringLiteral("1390000000%1").arg(i));
    for (int i = 0; i < c.loggedYesterday; ++i)
        log(1, QStringLiteral("1380000000%1").arg(i), QStringLiteral("x"), now.addDays(-1));
    log(2, QStringLiteral("13700000000"));   // another category does not count
    EXPECT_EQ(queue->CountSentToday(1), c.loggedToday);
    EXPECT_EQ(queue->GetUnsentCount(1), c.unsent);
}

// A figure of 3 with 2 logged today leaves 1. With 4 logged the difference would be -1 and is held
// at 0. Five messages logged yesterday take nothing off, so the figure stays 3.
INSTANTIATE_TEST_SUITE_P(Table, SendQueueUnsent,
                         ::testing::Values(UnsentCase{3, 0, 0, 3}, UnsentCase{3, 2, 0, 1}, UnsentCase{3, 3, 0, 0},
                                           UnsentCase{3, 4, 0, 0}, UnsentCase{3, 0, 5, 3}, UnsentCase{0, 0, 0, 0}));

// A low stock figure counts only when there is a number to send the alarm to. A number made of
// spaces is treated like an empty one.
TEST_F(SendQueueTest, StockAlarmCountsOnlyWithItsNumber)
{
    figures[6] = 2;
    products = {{QStringLiteral("洗发水"), 1, 5}};
    EXPECT_EQ(queue->GetUnsentCount(6), 0);
    EXPECT_TRUE(listed(6).isEmpty());
    alarmTel = QStringLiteral("   ");
    EXPECT_EQ(queue->GetUnsentCount(6), 0);
    alarmTel = QStringLiteral("13911112222");
    EXPECT_EQ(queue->GetUnsentCount(6), 2);
    figures[3] = figures[4] = figures[5] = 9;   // the desk-only categories send nothing
    figures[2] = 1;
    // Category 2 gives 1 and category 6 gives 2; the nines in 3, 4 and 5 are left out of the
    // total.
    EXPECT_EQ(queue->GetTotalUnsentCount(), 3);
}

TEST_F(SendQueueTest, BirthdayListSkipsNumbersWishedTodayButCustomerRemindStillLists)
{
    birthdays = {QStringLiteral("13900000001"), QStringLiteral("13900000002")};
    reminders = {{5, QStringLiteral("该做护理了")}};
    mobiles[5] = QStringLiteral("13900000001");
    // The number is logged under category 1 only, so it drops out of the birthday list while the
    // reminder for member 5, who has the same number, is still offered.
    log(1, QStringLiteral("13900000001"));
    EXPECT_EQ(listed(1), QStringList{QStringLiteral("13900000002|丽人坊 全体员工,祝您生日快乐!")});
    // The birthday list asks for the source's remind date, the 15th, whereas the customer
    // reminders below ask for today, the 14th.
    EXPECT_EQ(birthdayAskedFor, QDate(2026, 3, 15));
    EXPECT_EQ(listed(2), QStringList{QStringLiteral("13900000001|该做护理了 丽人坊")});
    EXPECT_EQ(remindAskedFor, QDate(2026, 3, 14));
    EXPECT_EQ(list.asInteger(QStringLiteral("intCategory")), 2);
}

// Both alarms go to the same number, so a logged alarm is recognised by its text as well. The
// amounts are part of that text, and a changed stock makes it a new message.
TEST_F(SendQueueTest, StockAlarmOffersAChangedTextAgain)
{
    alarmTel = QStringLiteral("13911112222");
    products = {{QStringLiteral("洗发水"), 1234.5, 2000}, {QStringLiteral("护发素"), 1, 5}};
    const QStringList first = listed(6);
    ASSERT_EQ(first, (QStringList{QStringLiteral("13911112222|[洗发水,库存量=1,234.50,下限=2,000.00] 丽人坊"),
                                  QStringLiteral("13911112222|[护发素,库存量=1.00,下限=5.00] 丽人坊")}));
    // Takes the text back out of the "number|text" row, so that the log holds exactly what the
    // list offered.
    log(6, alarmTel, first[0].section(QLatin1Char('|'), 1));
    EXPECT_EQ(listed(6), QStringList{first[1]});
    // The first product's text now says 1,000.00 and no longer matches the logged one, so both
    // products are listed again.
    products[0].amount = 1000;
    EXPECT_EQ(listed(6).size(), 2);
}

TEST_F(SendQueueTest, MemberCreditListAsksOnePageOfAllAndFormatsTheAmount)
{
    credits = {{QStringLiteral("王芳"), QStringLiteral("13900000001"), 350},
               {QStringLiteral("李娜"), QStringLiteral("13900000002"), 120.5}};
    // The second member has already been written to today, so only the first is left in the list,
    // although the page still covers both.
    log(7, QStringLiteral("13900000002"));
    EXPECT_EQ(listed(7), QStringList{QStringLiteral("13900000001|王芳您好,您在本店累计欠款:￥350.00元.丽人坊")});
    // The page starts at 0 and has the size of the member count, 2, so one request brings every
    // member who owes.
    EXPECT_EQ(pageAsked, (QPair<int, int>{0, 2}));
}

// With nobody owing in the range no page is asked for and the list is
// simply empty.
TEST_F(SendQueueTest, MemberCreditListWithNobodyOwingIsEmpty)
{
    credits.clear();
    EXPECT_EQ(listed(7), QStringList());
    EXPECT_EQ(pageAsked, (QPair<int, int>{-1, -1}));
}

// An id of 0 appends a row and returns its new id; any other id overwrites that row and comes back
// unchanged. The last call repeats the first one's number and text and still gets a row of its
// own, so equal content is not merged.
TEST_F(SendQueueTest, LoggingAppendsUnlessAnExistingRowIsNamed)
{
    const int id = queue->LogSentSMS(0, 1, QStringLiteral("13900000001"), QStringLiteral("a"), now);
    EXPECT_GT(id, 0);
    EXPECT_EQ(queue->LogSentSMS(id, 2, QStringLiteral("13900000009"), QStringLiteral("b"), now), id);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMS_SendQueue")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select vhrSMSTel from SMS_SendQueue where intID = ?"), {id}).toString(),
              QStringLiteral("13900000009"));
    EXPECT_NE(queue->LogSentSMS(0, 1, QStringLiteral("13900000001"), QStringLiteral("a"), now), id);
}

TEST_F(SendQueueTest, AutoShowOptionIsRowNineTwentyTwo)
{
    EXPECT_FALSE(queue->AutoShowSMSSendQueue());
    queue->SetAutoShow(true);
    EXPECT_EQ(profile->GetValue(922), QStringLiteral("1"));
    // A second queue over the same profile finds the option set, so it is kept in the profile and
    // not just in the first object.
    TDM_SMSSendQueue other(*db, *profile, *this);
    other.Init();
    EXPECT_TRUE(other.AutoShowSMSSendQueue());
}

TEST_F(SendQueueTest, TimerOpensTheListOnceARunWhenReady)
{
    int opened = 0;
    // The handler stands in for the window: it counts the opening and reports it to the queue,
    // which is what keeps the list from opening a second time.
    QObject::connect(queue.get(), &TDM_SMSSendQueue::AutoShowDue, [&] {
        ++opened;
        queue->CountShown();
    });
    // A short interval, so the test does not wait for the usual one.
    queue->Timer_AutoShowNeedSMSSendQueue().setInterval(10);
    queue->SetAutoShow(true);
    figures[1] = 1;
    birthdays = {QStringLiteral("13900000001")};
    queue->ArmAutoShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
    EXPECT_FALSE(queue->Timer_AutoShowNeedSMSSendQueue().isActive());
    queue->ArmAutoShow();
    // Gives a timer armed by the second call time to fire; without this wait the count of 1 would
    // prove nothing.
    ASSERT_TRUE(test::passTimersArmedSoFar(10));
    EXPECT_EQ(opened, 1);
}

TEST_F(SendQueueTest, CountingErrorsGiveZero)
{
    figures[1] = 4;
    // Without the table the log cannot be counted. The error is swallowed and the answer is 0, not
    // the figure of 4.
    db->exec(QStringLiteral("drop table SMS_SendQueue"));
    EXPECT_EQ(queue->GetUnsentCount(1), 0);
}

// The window over the same sources, its sends going to a fake wrapper.
class SendListTest : public SendQueueTest
{
protected:
    // Gives each automatic category one message and a matching figure of 1, so four are unsent at
    // the start. Figures and rows are separate sources and have to be kept in step by hand.
    void SetUp() override
    {
        SendQueueTest::SetUp();
        figures[1] = 1;
        birthdays = {QStringLiteral("13900000001")};
        figures[2] = 1;
        reminders = {{5, QStringLiteral("该做护理了")}};
        mobiles[5] = QStringLiteral("13900000005");
        figures[6] = 1;
        alarmTel = QStringLiteral("13911112222");
        products = {{QStringLiteral("洗发水"), 1, 5}};
        figures[7] = 1;
        credits = {{QStringLiteral("王芳"), QStringLiteral("13900000007"), 350}};
    }
    // The sender records the numbers, refuses the one the test names, and
    // stands for a user who changes the number in the dialog.
    struct Sender : TfrmNeedSMSSendQueue::ISender
    {
        SendListTest &t;
        explicit Sender(SendListTest &test) : t(test) {}
        // The numbers go in and come out: the caller logs what is left in them after a successful
        // send. On a refusal the result carries the text that is shown to the user.
        bool Send(QStringList &numbers, const QString &, QString &result, bool interactive) override
        {
            t.sentTo << numbers.join(QLatin1Char(',')) + (interactive ? QStringLiteral("(dialog)") : QString());
            if (numbers.contains(t.refuse)) {
                result = QStringLiteral("短信账户不可用 !");
                return false;
            }
            // Only a send with the dialog lets the user change the number; sending all passes the
            // listed numbers through as they are.
            if (interactive)
                numbers = {QStringLiteral("13800000000")};
            return true;
        }
        QDateTime Now() override { return t.now; }
    };
    QStringList nodeTexts(TfrmNeedSMSSendQueue &w)
    {
        QStringList texts;
        for (int i = 0; i < w.Frame()->Tree()->topLevelItemCount(); ++i)
            texts << w.Frame()->Tree()->topLevelItem(i)->text(0);
        return texts;
    }

    // The constructor only keeps a reference to the fixture, so it does not matter that the two
    // members below are constructed later.
    Sender services{*this};
    QStringList sentTo;
    QString refuse;
};

TEST_F(SendListTest, OpensOnTheFirstCategoryWithUnsentAndShowsTheCounts)
{
    // The birthday row is still there, but the figure decides: the node shows no count and the
    // window opens on category 2.
    figures[1] = 0;
    TfrmNeedSMSSendQueue w(*queue, services);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("今日提醒短信发送列表"));
    EXPECT_EQ(nodeTexts(w), (QStringList{QStringLiteral("会员生日提醒"), QStringLiteral("顾客提醒(1)"),
                                         QStringLiteral("库存报警(1)"), QStringLiteral("顾客挂账(1)")}));
    EXPECT_EQ(w.Frame()->SelectedCategory(), 2);
    EXPECT_EQ(w.Frame()->dxMD_SMSSendQueue().rowCount(), 1);
    // The total is taken over all categories, 1 + 1 + 1, not over the single row on show.
    EXPECT_EQ(w.StatusPane()->text(), QStringLiteral("总记录数:3"));
    EXPECT_TRUE(queue->ListOpen());
    EXPECT_EQ(queue->ShownCount(), 1);
}

TEST_F(SendListTest, SingleSendLogsTheNumberLeftInTheDialog)
{
    TfrmNeedSMSSendQueue w(*queue, services);
    w.show();
    ASSERT_EQ(w.Frame()->SelectedCategory(), 1);
    QTest::mouseClick(w.SendButton(), Qt::LeftButton);
    EXPECT_EQ(sentTo, QStringList{QStringLiteral("13900000001(dialog)")});
    // The log holds the number the dialog left behind, not the one that was listed.
    EXPECT_EQ(db->scalar(QStringLiteral("select vhrSMSTel from SMS_SendQueue where intCategory = 1")).toString(),
              QStringLiteral("13800000000"));
    EXPECT_EQ(nodeTexts(w).first(), QStringLiteral("会员生日提醒"));
    // Four were unsent and one has been sent, so 3 remain.
    EXPECT_EQ(w.StatusPane()->text(), QStringLiteral("总记录数:3"));
}

TEST_F(SendListTest, SendAllStopsAtTheFirstRefusal)
{
    refuse = QStringLiteral("13900000005");
    MessageService::Script script;
    // Only the opening question needs an answer; the refusal that follows is a plain message.
    script.answer(MessageService::Answer::Ok);
    TfrmNeedSMSSendQueue w(*queue, services);
    w.show();
    QTest::mouseClick(w.SendAllButton(), Qt::LeftButton);
    // The birthday message goes out, the customer reminder is refused, and categories 6 and 7 are
    // not tried. Just the first message is logged, so the rest can still be sent later.
    EXPECT_EQ(sentTo, (QStringList{QStringLiteral("13900000001"), QStringLiteral("13900000005")}));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定发送所有短信吗?"), QStringLiteral("短信账户不可用 !")}));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMS_SendQueue")).toInt(), 1);
    EXPECT_EQ(queue->GetUnsentCount(6), 1);
    EXPECT_EQ(queue->GetUnsentCount(7), 1);
}

TEST_F(SendListTest, CancelledCategorySendSendsNothing)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Cancel);
    TfrmNeedSMSSendQueue w(*queue, services);
    w.show();
    QTest::mouseClick(w.SendCategoryButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定发送已选分类的短信吗?")});
    EXPECT_TRUE(sentTo.isEmpty());
}

TEST_F(SendListTest, CheckBoxWritesTheOptionAndASecondOpeningDoesNothing)
{
    TfrmNeedSMSSendQueue w(*queue, services);
    w.show();
    w.C_AutoShowSMSSendQueue()->click();
    EXPECT_EQ(profile->GetValue(922), QStringLiteral("1"));
    // The window above is still on the screen, so the shown count must stay at 1.
    TfrmNeedSMSSendQueue::ShowNeedSMSSendQueue(*queue, services);   // returns at once: one is open
    EXPECT_EQ(queue->ShownCount(), 1);
    // Shown once in this run: it no longer opens by itself.
    TfrmNeedSMSSendQueue::AutoShowNeedSMSSendQueue(*queue, services);
    EXPECT_EQ(queue->ShownCount(), 1);
}

} // namespace quellix::test
