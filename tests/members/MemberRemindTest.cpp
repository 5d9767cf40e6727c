/*
 * Takes reminders from the server table through the list window, its entry dialog and the SMS
 * path. Reminders are planted in SvrMemberReminds, loaded by Prepare, filtered by date or
 * customer, and sent one by one or in bulk, with the sent messages collected in smsSent. The entry
 * dialog is checked both opened from the list and on its own over a bare table. The last tests
 * need no member forms: they cover the send dialog, and MemberRemindSMS with a fake client and
 * fake screens that record what would be sent and shown.
 */
#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"

#include "core/common/ISMSClient.h"
#include "members/IRemindSMSScreens.h"
#include "members/MemberRemindSMS.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "members/ui/TfrmMemberRemindInfo.h"
#include "members/ui/TfrmMemberRemindList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace quellix;

namespace {

class MemberReminds : public test::MemberForms
{
protected:
    // Plants a one-off reminder, type 0 with no days, and returns its id. The default date is the
    // day of the test clock, so a reminder without a date argument counts as today's.
    int addRemind(int memberId, const QString &content, const QString &date = QStringLiteral("2026-12-14 00:00:00"))
    {
        server(QStringLiteral("insert into SvrMemberReminds (intShopID, intMemberID, intRemindType, dtmOneOffTime,"
                              " intRemindDay, vhrRemindContent, dtmCreateTime) values (12, ?, 0, ?, 0, ?, '2026-12-01 09:00:00')"),
               {memberId, date, content});
        return server(QStringLiteral("select max(intID) from SvrMemberReminds")).toInt();
    }
};

// Five reminders, two of whose customers have no mobile number: three SMS
// go, and the wait window counts every row.
TEST_F(MemberReminds, MassSendingSkipsCustomersWithoutANumber)
{
    // The second and fourth customers get an empty number, so the gaps lie between customers who
    // must still be reached.
    const QStringList mobiles{QStringLiteral("13900000001"), QString(), QStringLiteral("13900000003"), QString(),
                              QStringLiteral("13900000005")};
    for (int i = 0; i < mobiles.size(); ++i) {
        const int id = addMember(QStringLiteral("000%1").arg(i + 1), QStringLiteral("顾客%1").arg(i + 1), mobiles[i]);
        addRemind(id, QStringLiteral("提醒%1").arg(i + 1));
    }
    TfrmMemberRemindList list(s);
    // Customer 0 and a null date mean no filter, so the five reminders are loaded.
    list.Prepare(0, QDate());
    ASSERT_EQ(5, list.Reminders().rowCount());
    EXPECT_EQ(QStringLiteral("记录数：5"), list.Footer()->text());
    EXPECT_EQ(QStringLiteral("0001,顾客1,女"), list.Grid()->item(0, 0)->text());
    EXPECT_EQ(QStringLiteral("一次性提醒"), list.Grid()->item(0, 1)->text());
    test::shot(list, "member-remind-list");
    QStringList waits;
    // Collects each text of the wait window, so the progress can be checked after the sending is
    // over.
    list.OnWaitText = [&](const QString &t) { waits << t; };
    MessageService::Script script;
    list.btnMassSMSClick();
    ASSERT_EQ(3, smsSent.size());
    // The second message went to the third customer: the one without a number was passed over and
    // the sending went on.
    EXPECT_EQ(QStringList{QStringLiteral("13900000003")}, smsSent[1].first);
    // The message is the reminder's text, a space and the shop's name.
    EXPECT_EQ(QStringLiteral("提醒3 丽人店"), smsSent[1].second);
    // Six texts for five rows: one at 0/5 before the first, then one for each row up to 5/5, with
    // the skipped ones counted too.
    ASSERT_EQ(6, waits.size());
    EXPECT_EQ(QStringLiteral("正在群发短信,请稍等... (0/5)"), waits.first());
    EXPECT_EQ(QStringLiteral("正在群发短信,请稍等... (5/5)"), waits.last());
    EXPECT_EQ(QStringList{QStringLiteral("短信群发完成!")}, script.texts());
}

TEST_F(MemberReminds, TodaysAndOneCustomersReminders)
{
    const int a = addMember(QStringLiteral("0001"), QStringLiteral("甲"));
    const int b = addMember(QStringLiteral("0002"), QStringLiteral("乙"));
    addRemind(a, QStringLiteral("今天"));
    addRemind(b, QStringLiteral("以后"), QStringLiteral("2027-01-10 00:00:00"));
    TfrmMemberRemindList list(s);
    // With a date given, only the reminder of that day is loaded, so the one in January is missing
    // until btnAllClick.
    list.Prepare(0, m->clock.date());
    EXPECT_EQ(1, list.Reminders().rowCount());
    list.btnAllClick();
    EXPECT_EQ(2, list.Reminders().rowCount());
    // The entry is found by the customer's id, which the combo box keeps as item data, so the test
    // doesn't depend on its position.
    list.FilterCombo()->setCurrentIndex(list.FilterCombo()->findData(b));
    ASSERT_EQ(1, list.Reminders().rowCount());
    EXPECT_EQ(QStringLiteral("以后"), list.Reminders().asString(QStringLiteral("vhrRemindContent")));
    QString shownName;
    // Stands in for the sales log window and notes the name it is opened with, which must be that
    // of the customer on the current row.
    list.ShowSaleLog = [&](const QString &name) { shownName = name; };
    list.btnSaleLogClick();
    EXPECT_EQ(QStringLiteral("乙"), shownName);

    // One SMS for a customer without a number: the dialog gets no number.
    list.btnSMSClick();
    // Unlike the mass sending, a single SMS isn't skipped when the number is missing: it is still
    // passed on, with an empty list of numbers.
    ASSERT_EQ(1, smsSent.size());
    EXPECT_TRUE(smsSent[0].first.isEmpty());
}

// The entry through its real dialog: a periodic reminder needs its days; a
// saved one is appended to the list's table with the server's id.
TEST_F(MemberReminds, APeriodicReminderNeedsItsDays)
{
    const int a = addMember(QStringLiteral("0001"), QStringLiteral("甲"));
    TfrmMemberRemindList list(s);
    list.Prepare(0, QDate());
    MessageService::Script script;
    // Set up before btnNewClick, because that call doesn't return until the dialog has closed.
    test::onNextModal<TfrmMemberRemindInfo>([&](TfrmMemberRemindInfo *info) {
        info->MemberCombo()->setCurrentIndex(info->MemberCombo()->findData(a));
        info->DateEdit()->setText(QStringLiteral("2026-12-20"));
        info->Periodic()->setChecked(true);
        // 0 days counts as not entered for a periodic reminder, so the first OK is refused and the
        // dialog stays open; with 7 the second one saves.
        info->DaysEdit()->setText(QStringLiteral("0"));
        info->ContentEdit()->setPlainText(QStringLiteral("做护理"));
        test::shot(*info, "member-remind-info");
        info->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        EXPECT_TRUE(info->isVisible());
        info->DaysEdit()->setText(QStringLiteral("7"));
        info->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list.btnNewClick();
    EXPECT_EQ(QStringList{QStringLiteral("选择周期性提醒时,天数必须输入!")}, script.texts());
    ASSERT_EQ(1, list.Reminders().rowCount());
    // The id is taken from the list's own table, which shows that the saved row was appended there
    // without a reload by the test.
    const int id = list.Reminders().asInteger(QStringLiteral("intID"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(7, server(QStringLiteral("select intRemindDay from SvrMemberReminds where intID=?"), {id}).toInt());
    // Type 1 is the periodic kind; the planted one-off reminders carry 0.
    EXPECT_EQ(1, server(QStringLiteral("select intRemindType from SvrMemberReminds where intID=?"), {id}).toInt());
    EXPECT_EQ(QStringLiteral("周期性提醒"), list.Grid()->item(0, 1)->text());
}

TEST_F(MemberReminds, EntryChecksInOrder)
{
    const int a = addMember(QStringLiteral("0001"), QStringLiteral("甲"));
    // The dialog gets a table of its own, with the right fields but no rows, so the checks run
    // without a list window.
    MemTable table;
    table.setFields(TDM_Member::MemberRemindFields());
    table.open();
    TfrmMemberRemindInfo info(s, table, TfrmMemberRemindInfo::ModeNew);
    ASSERT_TRUE(info.Prepare());
    MessageService::Script script;
    // Each OK stops at the first failed check and gives one message. Filling in one field between
    // the clicks brings up the next: customer, then date, then content.
    info.btnOKClick();
    info.MemberCombo()->setCurrentIndex(info.MemberCombo()->findData(a));
    info.btnOKClick();
    info.DateEdit()->setText(QStringLiteral("2026-12-20"));
    info.DaysEdit()->setText(QStringLiteral("0"));   // a one-off ignores the days
    info.btnOKClick();
    EXPECT_EQ(QStringList({QStringLiteral("顾客不能为空!"), QStringLiteral("提醒日期不正确!"), QStringLiteral("提醒内容不能为空!")}),
              script.texts());

    // None of the entries above got through, so the table is still empty and editing must be
    // refused in Prepare, before the dialog is shown.
    TfrmMemberRemindInfo edit(s, table, TfrmMemberRemindInfo::ModeEdit);
    EXPECT_FALSE(edit.Prepare());
    EXPECT_EQ(QStringLiteral("没有数据可以修改"), script.texts().last());
}

TEST(SMSSendContent, GivesBackTheEditedNumbersAndText)
{
    QStringList numbers{QStringLiteral("13900000001"), QStringLiteral("13900000002")};
    QString content = QStringLiteral("您好");
    test::onNextModal<TFrmSMSSendContent>([](TFrmSMSSendContent *dialog) {
        EXPECT_EQ(QStringLiteral("结算后提示"), dialog->findChild<QLabel *>(QStringLiteral("lblHint"))->text());
        // The send button has the focus when the dialog opens, so Enter is enough for a text that
        // needs no change.
        EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("btnSend")), dialog->focusWidget());
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("memNumbers"))->setPlainText(QStringLiteral("13900000009"));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("memContent"))->setPlainText(QStringLiteral("改过"));
        test::shot(*dialog, "sms-send-content");
        dialog->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
    });
    // Execute writes the edited numbers and text back into the caller's variables, so both are
    // compared after it returns.
    EXPECT_EQ(TFrmSMSSendContent::ResultOK, TFrmSMSSendContent::Execute(QStringLiteral("结算后提示"), numbers, content));
    EXPECT_EQ(QStringList{QStringLiteral("13900000009")}, numbers);
    EXPECT_EQ(QStringLiteral("改过"), content);

    // Escape must end the dialog as a cancel and not as a sending.
    test::onNextModal<TFrmSMSSendContent>([](TFrmSMSSendContent *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(TFrmSMSSendContent::ResultCancel, TFrmSMSSendContent::Execute(QString(), numbers, content));
}

// Answers for the SMS service from plain fields, so a test sets the account's state directly and
// reads back what was sent.
class FakeSMSClient : public ISMSClient
{
public:
    // 1 is the status at which a message is sent. In the cases below, 0 is reported as an account
    // not opened and 2 as one that can't be used.
    int status = 1;
    bool loggedIn = true;
    bool fail = false;
    // One line for each message, in the form category|numbers|text, with several numbers joined by
    // commas.
    QStringList sent;
    bool LoggedIn() override { return loggedIn; }
    void RefreshAccountStatus() override { loggedIn = true; }
    int AccountStatus() override { return status; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &, int &count, const QString &content) override
    {
        // Thrown before anything is recorded, so a failed sending leaves no line in sent.
        if (fail)
            throw Exception(QStringLiteral("短信服务不可用"));
        sent << category + QLatin1Char('|') + mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content;
        count = int(mobiles.size());
    }
};

TEST(MemberRemindSMS, OutcomesAreShownOnlyWhenInteractive)
{
    FakeSMSClient client;
    QStringList shown;
    // The send dialog sends; every question is answered no.
    struct Screens : IRemindSMSScreens
    {
        // A reference to the test's own list, so clearing that list between the cases also empties
        // what the screens have collected.
        QStringList &shown;
        explicit Screens(QStringList &list) : shown(list) {}
        bool ShowContent(QStringList &, QString &) override { return true; }
        void ShowMessage(const QString &t) override { shown << t; }
        bool Ask(const QString &) override { return false; }
    } screens(shown);
    MemberRemindSMS sms(client, screens);

    // Status and failure each appear with and without interaction: the result stays false, but the
    // message is shown only in the interactive case. With an empty text expected, the joined list
    // must be empty too.
    const struct { int status; bool fail; bool interactive; bool sent; const char *shown; } cases[] = {
        {1, false, true, true, "短信发送完成!"},
        {0, false, true, false, "短信账户尚未开通!"},
        {2, false, true, false, "短信账户不可用"},
        {1, true, true, false, "短信服务不可用"},
        {1, true, false, false, ""},
        {0, false, false, false, ""},
    };
    for (const auto &c : cases) {
        client.status = c.status;
        client.fail = c.fail;
        shown.clear();
        EXPECT_EQ(c.sent, sms.Send({QStringLiteral("13900000001")}, QStringLiteral("提醒"), c.interactive)) << c.shown;
        EXPECT_EQ(QString::fromUtf8(c.shown), shown.join(QLatin1Char('|')));
    }
    // Of the six cases only the first reached the client, so there is one line. The category in
    // front is added by Send, since the test passes only number and text.
    EXPECT_EQ(QStringList{QStringLiteral("MsgCate=2|13900000001|提醒")}, client.sent);

    shown.clear();
    // A number made of blanks counts as none, so the sending ends with a message before the client
    // is called.
    EXPECT_FALSE(sms.Send({QStringLiteral("  ")}, QStringLiteral("提醒"), true));
    EXPECT_EQ(QStringList{QStringLiteral("没有发现电话号码 !")}, shown);
    EXPECT_FALSE(sms.Send({QStringLiteral("13900000001")}, QString(), true));   // "no" to sending nothing
    // Still the one message from the first case: neither the blank number nor the empty text got
    // as far as the client.
    EXPECT_EQ(1, client.sent.size());
}

} // namespace
