/*
 * Drives the mass SMS window, its draft and shop dialogs and the list helpers behind them. Window
 * tests run on a private copy of a prepared database and on an SMS client that talks to a scripted
 * server. They press buttons by their captions, with a message script that answers questions in
 * order and records each text, then compare what the window shows, what the server received and
 * what the database kept. The helper tests call static functions and need neither database nor
 * server.
 */
#include "SMSFixture.h"

#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "messaging/SMSContentDrafts.h"
#include "messaging/SMSSendHistory.h"
#include "messaging/ui/Tfm_GetMobileCodeSelectShop.h"
#include "messaging/ui/Tfm_SMSAccountDayChangeDetails.h"
#include "messaging/ui/Tfm_SMSContentDraft.h"
#include "messaging/ui/Tfm_SMSOperateDlg3.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace quellix::test {

// The SMS window over a database made by the upgrade script and the SMS
// client of the stand-in server.
class MassSMSTest : public SMSClientTest
{
public:
    // The template is built once for the suite, and each test copies its file, so rows written by
    // one test do not reach the next.
    static void SetUpTestSuite() { s_template = new TemplateDatabase(); }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

protected:
    // The base fixture comes first, since the SMS client handed out by services() belongs to it.
    // History and drafts are built on the open connection, so they come last.
    void SetUp() override
    {
        SMSClientTest::SetUp();
        // failure() is empty when the template was built. A fatal failure in SetUp skips the test
        // body, but TearDown still runs; its reset() calls do nothing on empty pointers.
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        const QString file = m_dir.filePath(QStringLiteral("QuellixDB.db"));
        ASSERT_TRUE(s_template->copyTo(file));
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("mass-sms-test"));
        db->open();
        history = std::make_unique<SMSSendHistory>(*db);
        drafts = std::make_unique<SMSContentDrafts>(*db);
    }
    // Undoes SetUp backwards: drafts and history were built on the connection and go before it,
    // and the base fixture goes last.
    void TearDown() override
    {
        drafts.reset();
        history.reset();
        db.reset();
        SMSClientTest::TearDown();
    }

    // Hands out plain pointers. The fixture keeps the ownership, and the windows are locals of the
    // test bodies, so they are gone before TearDown resets the objects.
    Tfm_SMSOperateDlg3::Services services()
    {
        Tfm_SMSOperateDlg3::Services s;
        s.sms = sms.get();
        s.history = history.get();
        s.drafts = drafts.get();
        return s;
    }
    // The shop: the fixture's clock, three member sources and the numbers
    // the test says a source collects.
    struct Shop : Tfm_SMSOperateDlg3::IShop
    {
        // Refers to the fixture instead of copying from it, so a test can set collected after the
        // shop was made and the next call sees it.
        MassSMSTest &t;
        explicit Shop(MassSMSTest &test) : t(test) {}
        QDateTime Now() override { return t.now; }
        // Indexes 0 to 2 give kinds 1 to 3; from 3 on the kind is 0, which ends the sources, so
        // the window's combo box holds three entries.
        void MobileSourceText(int index, int &kind, QString &text) override
        {
            kind = index < 3 ? index + 1 : 0;
            text = QStringLiteral("来源%1").arg(index);
        }
        // Notes the kind asked for and answers with the test's list. The result holds a value even
        // when that list is empty, so this shop does not play a cancelled collection.
        std::optional<QStringList> CollectMobiles(int kind) override
        {
            t.collectedKinds << kind;
            return t.collected;
        }
        void ResetLocalCopy() override {}
    };
    Shop shop{*this};

    static inline TemplateDatabase *s_template = nullptr;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<SMSSendHistory> history;
    std::unique_ptr<SMSContentDrafts> drafts;
    QList<int> collectedKinds;
    QStringList collected;
};

// An entry with a blank, a comma or a quote is wrapped in quotes, and a quote inside is doubled:
// x"y becomes "x""y", while 3 stays bare. The empty list has to come back empty, not as one empty
// entry.
TEST(SMSCommaText, QuotesWhatWouldSplitAndReadsItBack)
{
    const QList<QStringList> cases{{},
                                   {QStringLiteral("13900000001")},
                                   {QStringLiteral("13900000001"), QStringLiteral("13900000002")},
                                   {QStringLiteral("139 0000"), QStringLiteral("a,b"), QStringLiteral("say \"hi\"")}};
    for (const QStringList &c : cases)
        EXPECT_EQ(SMSSendHistory::FromCommaText(SMSSendHistory::CommaText(c)), c);
    EXPECT_EQ(SMSSendHistory::CommaText({QStringLiteral("1 2"), QStringLiteral("x\"y"), QStringLiteral("3")}),
              QStringLiteral("\"1 2\",\"x\"\"y\",3"));
}

// Entries are compared exactly as written: the second "3" is dropped, but "1 " with its trailing
// blank differs from "1" and is added. Listed numbers keep their places and new ones follow.
TEST(SMSMergeNumbers, AddsOnlyNumbersNotListedYetInTheirOrder)
{
    EXPECT_EQ(SMSSendHistory::MergeNumbers({QStringLiteral("1"), QStringLiteral("2")},
                                           {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1 ")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1 ")}));
}

// The arguments are the numbers wanted, the numbers reached and the messages used. 250 wanted and
// 100 reached give 150 not reached; when the two agree, that clause is left out. Messages may
// exceed numbers, as 4 for 3 shows.
TEST(SMSSummary, SaysHowManyNumbersWereNotReached)
{
    EXPECT_EQ(SMSSendHistory::Summary(3, 3, 4), QStringLiteral("短信已发送给 3 个号码,消耗短信 4 条"));
    EXPECT_EQ(SMSSendHistory::Summary(250, 100, 100),
              QStringLiteral("短信已发送给 100 个号码，有 150 个号码未发送成功,消耗短信 100 条"));
}

// 250 members go out in the client's batches of 100 with progress; the
// second batch fails, so the third is never sent, the failure is logged,
// the summary counts only the first batch and the history keeps the send.
TEST_F(MassSMSTest, AFailureInTheMiddleIsReportedAndNotResent)
{
    // The two answers are used in order: the first batch gets a good answer, the second a fault.
    server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::delay(0, 1));
    server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::fault(QStringLiteral("短信网关繁忙")));
    Tfm_SMSOperateDlg3 window(services(), shop);
    // Connected before RefreshAccount, so that a status change it causes reaches the label checked
    // below.
    QObject::connect(sms.get(), &Tdm_CSSMS::AccountStatusChanged, [&window] { window.ShowAccountStatus(); });
    window.Prepare();
    window.RefreshAccount();
    EXPECT_EQ(window.AccountStatusLabel()->text(), QStringLiteral("短信账户正常"));
    window.Button(QStringLiteral("起草短信"))->click();
    ASSERT_TRUE(window.Drafting());
    window.ContentMemo()->setPlainText(QStringLiteral("周末护理八折"));
    window.SetDestNumbers(numbers(250));

    MessageService::Script script;
    // Sending asks twice, first with the mass-send warning and then for the confirmation. Both
    // need a Yes before anything goes out.
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
    window.Button(QStringLiteral("发送短信"))->click();
    ASSERT_EQ(script.texts().size(), 2);
    EXPECT_EQ(script.texts()[0], Tfm_SMSOperateDlg3::MassSendWarning());
    EXPECT_EQ(script.texts()[1], QStringLiteral("确认发送发出短信 ?"));

    // 250 numbers make batches of 100, 100 and 50. Two requests mean that the failed batch was not
    // tried again and the last one not started.
    EXPECT_EQ(server->receivedCount(QStringLiteral("SendSMS_2")), 2);
    // Progress is reported for the finished batch alone; the failed one adds no step.
    EXPECT_EQ(wait.progress(), (QList<QPair<qint64, qint64>>{{100, 250}}));
    const auto sent = sends();
    EXPECT_EQ(sent[0].arg(QStringLiteral("sDestSet")).split(QLatin1Char(',')), numbers(250).mid(0, 100));
    EXPECT_EQ(sent[0].arg(QStringLiteral("sContext")), QStringLiteral("MsgCate=1"));

    // One line each for the start, the error and the summary. Each carries the time of the
    // fixture's clock, which the window gets through Shop::Now().
    const QStringList lines = window.OperateInfo()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("09:30:15 开始发送短信..."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("09:30:15 <错误>"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("短信网关繁忙")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("09:30:15 短信已发送给 100 个号码，有 150 个号码未发送成功")))
        << lines[2].toStdString();

    EXPECT_FALSE(window.Drafting());
    ASSERT_EQ(window.History().rowCount(), 1);
    // The history row counts the numbers the message was meant for, 250, and not the 100 reached.
    EXPECT_EQ(window.History().asInteger(QStringLiteral("nToCount")), 250);
    EXPECT_EQ(window.History().asString(QStringLiteral("dSendTime")), QStringLiteral("2026-03-14 09:30:15"));
    EXPECT_EQ(window.DestNumbers(), numbers(250));
    EXPECT_EQ(window.StatusPanel(0)->text(), QStringLiteral("历史记录数：1"));
    // The send ended the drafting, failure or not, so sending stays disabled although text and
    // numbers are still shown.
    EXPECT_FALSE(window.Button(QStringLiteral("发送短信"))->isEnabled());
}

TEST_F(MassSMSTest, CommandsKeepTheListAndRefuseWhatCannotGo)
{
    Tfm_SMSOperateDlg3 window(services(), shop);
    window.Prepare();
    EXPECT_EQ(window.AccountStatusLabel()->text(), QStringLiteral("客户未登录"));
    EXPECT_EQ(window.AddKind()->count(), 3);
    // Outside drafting the window shows a message but does not let it be edited, so the memo is
    // read-only and adding is disabled.
    EXPECT_TRUE(window.ContentMemo()->isReadOnly());
    EXPECT_FALSE(window.Button(QStringLiteral("添加号码"))->isEnabled());
    // Drafting works before any login. Whether the client is logged in is checked on sending.
    window.Draft();

    // No answers are scripted, because the steps below should raise notices and no questions.
    MessageService::Script script;
    // The blanks around the number are trimmed before it is listed.
    window.AddEdit()->setText(QStringLiteral(" 13900000009 "));
    window.Button(QStringLiteral("添加指定号码"))->click();
    window.AddEdit()->setText(QStringLiteral("13900000008"));
    window.Button(QStringLiteral("添加指定号码"))->click();
    window.AddEdit()->setText(QStringLiteral("13900000009"));
    window.Button(QStringLiteral("添加指定号码"))->click();   // already listed: selected
    EXPECT_EQ(window.DestNumbers(), (QStringList{QStringLiteral("13900000009"), QStringLiteral("13900000008")}));
    EXPECT_EQ(window.DestList()->currentRow(), 0);
    // Blanks alone count as no number: this raises the first of the three notices and leaves the
    // list as it is.
    window.AddEdit()->setText(QStringLiteral("  "));
    window.Button(QStringLiteral("添加指定号码"))->click();

    // One of these two is listed already, so the list grows from 2 to 3 and not to 4.
    collected = {QStringLiteral("13900000008"), QStringLiteral("13900000007")};
    // Combo index 1 stands for kind 2, the kind the shop is then asked to collect.
    window.AddKind()->setCurrentIndex(1);
    window.Button(QStringLiteral("添加号码"))->click();
    EXPECT_EQ(collectedKinds, QList<int>{2});
    EXPECT_EQ(window.DestNumbers().size(), 3);
    EXPECT_EQ(window.StatusPanel(1)->text(), QStringLiteral("目的号码数：3"));

    window.Button(QStringLiteral("发送短信"))->click();   // not logged in
    window.RefreshAccount();
    window.Button(QStringLiteral("发送短信"))->click();   // no content
    // The order shows that the login is checked before the content: the missing text is reported
    // once the account was refreshed.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("未设置手机号码"), QStringLiteral("客户尚未登录 !"),
                                           QStringLiteral("尚未填写短信内容")}));
    EXPECT_EQ(server->receivedCount(QStringLiteral("SendSMS_2")), 0);
    shot(window, "sms-window");
}

// Several numbers typed into the add edit at once become one entry each,
// so the send's comma-joined list has exactly the recipients shown.
TEST_F(MassSMSTest, NumbersTypedWithACommaBecomeOneEntryEach)
{
    Tfm_SMSOperateDlg3 window(services(), shop);
    window.Prepare();
    window.RefreshAccount();
    window.Button(QStringLiteral("起草短信"))->click();
    ASSERT_TRUE(window.Drafting());
    window.ContentMemo()->setPlainText(QStringLiteral("周末护理八折"));
    // The cases build on one another, since the list is not cleared between them. The second one
    // splits at full-width separators too, skips the number listed before and makes no entry of
    // its trailing separator. Blanks inside a number do not split it, so the third case adds one
    // entry.
    const struct
    {
        QString typed;
        QStringList listed; // the whole list after it
    } cases[] = {
        {QStringLiteral("13900000001,13900000002"), {QStringLiteral("13900000001"), QStringLiteral("13900000002")}},
        {QStringLiteral(" 13900000003 ，13900000001；13900000004、"),
         {QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003"),
          QStringLiteral("13900000004")}},
        {QStringLiteral("139 0000 0005"),
         {QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003"),
          QStringLiteral("13900000004"), QStringLiteral("139 0000 0005")}},
    };
    for (const auto &c : cases) {
        window.AddEdit()->setText(c.typed);
        // Return in the edit does the work of the add button.
        QTest::keyClick(window.AddEdit(), Qt::Key_Return);
        EXPECT_EQ(window.DestNumbers(), c.listed) << c.typed.toStdString();
        EXPECT_TRUE(window.AddEdit()->text().isEmpty());
    }
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
    window.Button(QStringLiteral("发送短信"))->click();
    // Five numbers fit into one batch. The assertion also guards sends().first(), which needs at
    // least one request.
    ASSERT_EQ(server->receivedCount(QStringLiteral("SendSMS_2")), 1);
    const QStringList recipients = sends().first().arg(QStringLiteral("sDestSet")).split(QLatin1Char(','));
    // The request is split at its commas, so a comma left inside an entry would show up here as an
    // extra recipient.
    EXPECT_EQ(recipients, window.DestNumbers());
}

// A draft is written, kept, changed and chosen back into the SMS.
TEST_F(MassSMSTest, ADraftGoesRoundTrip)
{
    // The second argument says whether a message is being drafted. It is true here, so the choose
    // button is disabled only because there is no draft yet.
    Tfm_SMSContentDraft dialog(*drafts, true);
    EXPECT_EQ(dialog.CountLabel()->text(), QStringLiteral("草稿数：0"));
    EXPECT_FALSE(dialog.Button(QStringLiteral("选择"))->isEnabled());
    dialog.Button(QStringLiteral("新增"))->click();
    EXPECT_TRUE(dialog.Button(QStringLiteral("保存"))->isEnabled());
    // While a new draft is being written, another cannot be started until it is saved.
    EXPECT_FALSE(dialog.Button(QStringLiteral("新增"))->isEnabled());
    dialog.Memo()->setPlainText(QStringLiteral("春季护理优惠"));
    dialog.Button(QStringLiteral("保存"))->click();
    dialog.Button(QStringLiteral("新增"))->click();
    dialog.Memo()->setPlainText(QStringLiteral("会员日全场九折"));
    dialog.Button(QStringLiteral("保存"))->click();
    EXPECT_EQ(dialog.CountLabel()->text(), QStringLiteral("草稿数：2"));
    // Counts characters, not bytes: the second draft has seven.
    EXPECT_EQ(dialog.LengthLabel()->text(), QStringLiteral("内容字数：7"));
    shot(dialog, "sms-drafts");

    // Reopened, the drafts are there; the first is changed and chosen.
    Tfm_SMSContentDraft again(*drafts, true);
    ASSERT_EQ(again.List()->rowCount(), 2);
    again.List()->setCurrentCell(0, 1);
    again.Memo()->setPlainText(QStringLiteral("春季护理八折"));
    EXPECT_TRUE(again.Button(QStringLiteral("保存"))->isEnabled());
    again.Button(QStringLiteral("保存"))->click();
    // The row is set again after saving, so that the first draft is chosen wherever the save left
    // the current row.
    again.List()->setCurrentCell(0, 1);
    again.Button(QStringLiteral("选择"))->click();
    EXPECT_EQ(again.Chosen(), QStringLiteral("春季护理八折"));

    // Deleting asks first; outside drafting nothing may be chosen.
    Tfm_SMSContentDraft last(*drafts, false);
    EXPECT_FALSE(last.Button(QStringLiteral("选择"))->isEnabled());
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // No row is set here, so the draft that is current on opening goes. That is the first, as the
    // remaining text shows.
    last.Button(QStringLiteral("删除"))->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定删除当前短信内容草稿 ?")});
    MemTable rows;
    // Read through the store and not from the dialog, so the check covers what was really deleted.
    drafts->Open(rows);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.asString(QStringLiteral("sContent")), QStringLiteral("会员日全场九折"));
}

// A history row sends again: its text and numbers come back to drafting.
TEST_F(MassSMSTest, ResendPutsTheRowBackAndClearingAsksFirst)
{
    // The empty entry in the middle is not counted or brought back: three entries go in, and the
    // row counts 2.
    history->Append(now, QStringLiteral("旧通知"), {QStringLiteral("13900000001"), QString(), QStringLiteral("13900000002")});
    Tfm_SMSOperateDlg3 window(services(), shop);
    window.Prepare();
    EXPECT_EQ(window.History().asInteger(QStringLiteral("nToCount")), 2);
    EXPECT_EQ(window.ContentMemo()->toPlainText(), QStringLiteral("旧通知"));
    MessageService::Script script;
    // Yes belongs to the resend question, No to the clearing. Cancelling the draft between them
    // asks nothing, or it would use up the No and appear among the texts.
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::No);
    window.Button(QStringLiteral("短信重发"))->click();
    EXPECT_TRUE(window.Drafting());
    EXPECT_EQ(window.DestNumbers(), (QStringList{QStringLiteral("13900000001"), QStringLiteral("13900000002")}));
    window.Button(QStringLiteral("取消起草"))->click();
    window.Button(QStringLiteral("清除历史"))->click();   // answered No
    EXPECT_EQ(window.History().rowCount(), 1);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确认重发此短信 ?"), QStringLiteral("确定清除全部发送短信历史记录 ?")}));
}

TEST_F(MassSMSTest, DayChangesShowTheirGroupedColumns)
{
    // The window shows the client's data set, so the details are loaded before it is built.
    sms->LoadAccountDayChangeDetails();
    Tfm_SMSAccountDayChangeDetails window(sms->dmd_AccountDayChangeDetails());
    EXPECT_EQ(window.Grid()->columnCount(), 7);
    // A grouped heading is written as two lines, the group above and the column below.
    EXPECT_EQ(window.Grid()->horizontalHeaderItem(2)->text(), QStringLiteral("账户充值\n次数"));
    shot(window, "sms-day-changes");
}

} // namespace quellix::test

namespace quellix::test {

TEST(ShopChooser, AnswersTheChosenShopsId)
{
    // Labels and IDs are parallel lists: index 2 is the third label and so ID 18. The first entry,
    // for all shops, has ID 0 and is chosen at the start.
    Tfm_GetMobileCodeSelectShop dialog({QStringLiteral("全部店铺"), QStringLiteral("(17)城东店"), QStringLiteral("(18)城西店")},
                                       {0, 17, 18});
    EXPECT_EQ(dialog.ChosenShopId(), 0);
    dialog.Shops()->setCurrentIndex(2);
    EXPECT_EQ(dialog.ChosenShopId(), 18);
    shot(dialog, "shop-chooser");
}

} // namespace quellix::test

namespace quellix::test {

TEST(SMSMergeNumbers, BehindTheWaitProgressComesEveryThousandAndAStopKeepsTheList)
{
    FakeSendWait wait;
    QStringList collected;
    // Gives 2500 distinct numbers, the index padded to eight digits: 5 becomes 13800000005.
    for (int i = 0; i < 2500; ++i)
        collected << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    // The one listed number is among the collected, so the result has 2500 entries and not 2501,
    // and that number keeps its first place.
    const QStringList merged = SMSSendHistory::MergeNumbersWaiting({collected[5]}, collected, &wait);
    EXPECT_EQ(merged.size(), 2500);
    EXPECT_EQ(merged.first(), collected[5]);
    EXPECT_EQ(wait.content, QStringLiteral("正在将号码加入发送短信的号码集"));
    // A step is reported after each full thousand; the last 500 add none.
    EXPECT_EQ(wait.progress(), (QList<QPair<qint64, qint64>>{{1000, 2500}, {2000, 2500}}));

    wait.endByUser = true;
    try {
        // A stop throws instead of returning a list merged halfway, so the caller has nothing
        // partial to take over.
        SMSSendHistory::MergeNumbersWaiting({}, collected, &wait);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("操作已被人为中断"));
    }
}

} // namespace quellix::test
