#include "core/common/IProtectPasswordStore.h"
#include "tests/remote/ClientAccessFixture.h"
#include "core/gui/MessageService.h"
#include "../testmain/FakeRunContext.h"
#include "remote/TDM_ClientAccess.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remoteui/TfrmClientAccess.h"
#include "remoteui/TfrmOnlinePage.h"
#include "remoteui/TfrmReceiveFromSvrInfo.h"
#include "remoteui/Tfm_DownloadBackupFromCloud.h"
#include "remoteui/Tfm_OnlineProtectPwdCheckChange.h"
#include "remoteui/Tfm_UploadBackupToCloud.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/FormDriving.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// The stored protection password as a test keeps it, with what was written.
struct KeptPassword : IProtectPasswordStore
{
    QString stored;
    QStringList written;
    explicit KeptPassword(QString password = QString()) : stored(std::move(password)) {}
    QString GetOnlineProtectPwd() const override { return stored; }
    // The write is recorded but `stored` stays as it was, so a test can tell a password written
    // back from one that was there from the start.
    void SetOnlineProtectPwd(const QString &password) override { written << password; }
};

// The member order is part of the setup. The identity takes its address from `world`, `access`
// takes the database and the identity, and the references into `context` bind to a member declared
// before them. Moving one up would use something not yet constructed.
struct FormsWorld
{
    ClientAccessWorld world;
    ClientAccessIdentity identity{QStringLiteral("SN-7"), QStringLiteral("E"), 2, world.baseUrl()};
    TDM_ClientAccess access{world.db, identity};
    // The run parameters, log and clock the cloud forms are handed.
    FakeRunContext context;
    QHash<QString, QString> &params = context.params;
    QStringList &logged = context.logged;
    QDateTime &now = context.now;
    std::unique_ptr<Tdm_OnlineBuy> onlineBuy;
    // The shop's protection password as the program keeps it.
    KeptPassword shopPassword{QStringLiteral("pw-0")};

    FormsWorld()
    {
        // The clock stands still at noon on 2026-06-01, so the reminder cases can be written as
        // fixed dates and give the same result on any day.
        now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
        onlineBuy = std::make_unique<Tdm_OnlineBuy>(identity, context);
        // The server serves a serial's backups only with its protection
        // password (or to the shop logged in with it): the shop has one.
        setServerPassword(shopPassword.stored);
        onlineBuy->SetProtectPasswordStore(&shopPassword);
    }
    // The serial's protection password as the server keeps it; '' for none.
    void setServerPassword(const QString &password)
    {
        world.server->store().setValue(ClientAccessStore::protectKey(identity.serialNumber, "Password"), password);
    }
    QString serverPassword() { return world.server->store().value(ClientAccessStore::protectKey(identity.serialNumber, "Password")); }
    CloudBackupServices cloud()
    {
        // The services hold plain addresses of this world's members, so a form built from them
        // must not outlive the FormsWorld.
        return {&access, onlineBuy.get(), &context, world.dir.path()};
    }
    // Gives `access` numbered notices by handing its parser a ready reply text. A count of 2
    // yields IDs 1 and 2 with the texts 消息1 and 消息2, since both marks in the pattern take the same
    // number. The reply also carries the quota of 4 backups that the upload test reads from its
    // label.
    void holdMessages(int count)
    {
        QString children;
        for (int i = 1; i <= count; ++i)
            children += QStringLiteral("<M ID=\"%1\">消息%1</M>").arg(i);
        access.ParseClientBasicInfo(access.dxMD_ClientBasicInfo(),
                                    QStringLiteral("<Result ServiceNow=\"2026-01-01 00:00:00\" Succeed=\"True\" CloudStorageMaxFiles=\"4\">"
                                                   "<ToClientMessages>%1</ToClientMessages></Result>")
                                        .arg(children));
    }
};

} // namespace

TEST(TfrmClientAccess, NoMessagesNoPopUp)
{
    FormsWorld w;
    TfrmClientAccess::ShowNotices(w.access, 10, 10);
    // With nothing to show, no window may be left behind, not even a hidden one that Showing()
    // would report.
    EXPECT_EQ(TfrmClientAccess::Showing(), nullptr);
}

TEST(TfrmClientAccess, PopUpFadesInStepsThroughMessagesAndFadesOut)
{
    FormsWorld w;
    w.holdMessages(3);
    TfrmClientAccess::ShowNotices(w.access, 40, 30);
    TfrmClientAccess *popUp = TfrmClientAccess::Showing();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->windowTitle(), QStringLiteral("来自服务器的信息"));
    EXPECT_EQ(popUp->InfoText(), QStringLiteral("共 3 条信息 当前是第 1 条"));
    EXPECT_EQ(popUp->MessageText(), QStringLiteral("消息1"));
    // The window gets opaque in steps driven by the event loop, so the test waits for the full
    // value of 255 instead of reading it once.
    QTRY_COMPARE_WITH_TIMEOUT(popUp->Alpha(), 255, 20000);
    // The move is relative: from message 1 of 3 one step leads to message 2, and both the counter
    // line and the text have to follow.
    popUp->MoveBy(1);
    EXPECT_EQ(popUp->InfoText(), QStringLiteral("共 3 条信息 当前是第 2 条"));
    EXPECT_EQ(popUp->MessageText(), QStringLiteral("消息2"));
    TfrmClientAccess::HideNotices();
    // Hiding fades the window out first, so Showing() turns null some time after HideNotices() has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(TfrmClientAccess::Showing() == nullptr, 20000);
}

TEST(TfrmReceiveFromSvrInfo, ShowsTheServersLines)
{
    TfrmReceiveFromSvrInfo form({QStringLiteral("第一行"), QStringLiteral("第二行")});
    EXPECT_EQ(form.Text(), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("来自服务器的信息"));
}

TEST(Tfm_OnlineProtectPwdCheckChange, CheckingTheStoredPasswordWritesItBack)
{
    FormsWorld w;
    // Replaces the pw-0 that FormsWorld put on the server, so that the server and the `kept` store
    // below agree on the password.
    w.world.server->store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-7"), "Password"), QStringLiteral("pw"));
    w.world.server->store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-7"), "Phone"), QStringLiteral("139"));
    KeptPassword kept(QStringLiteral("pw"));
    QStringList &written = kept.written;
    // The program hands the module the same store the form reads.
    w.onlineBuy->SetProtectPasswordStore(&kept);
    Tfm_OnlineProtectPwdCheckChange form(*w.onlineBuy, kept);
    EXPECT_EQ(form.Edit_OldPassword->text(), QStringLiteral("pw"));
    // The phone number is known to the server alone, so its appearing in the field shows that the
    // form asked for it. The answer is polled for because it may come after the constructor
    // returns.
    QTRY_COMPARE_WITH_TIMEOUT(form.Edit_BindMobilePhone->text(), QStringLiteral("139"), 20000);
    // Has to exist before the click, so that the message goes to the script and not to a box
    // waiting for a user.
    MessageService::Script script;
    form.CheckClicked();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("在线保护密码正确")});
    // Exactly one write is expected, with the password that was checked.
    EXPECT_EQ(written, QStringList{QStringLiteral("pw")});
}

TEST(Tfm_OnlineProtectPwdCheckChange, DifferentNewPasswordsNeverReachTheService)
{
    FormsWorld w;
    KeptPassword kept(QStringLiteral("pw"));
    Tfm_OnlineProtectPwdCheckChange form(*w.onlineBuy, kept);
    form.Edit_NewPassword->setText(QStringLiteral("a"));
    form.Edit_NewPassword2->setText(QStringLiteral("b"));
    MessageService::Script script;
    form.UpdateClicked();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("两次输入的密码不一样")});
    // The message alone would not show that the comparison comes before the call; the server's
    // count of received requests does.
    EXPECT_EQ(w.world.server->receivedCount(QStringLiteral("UpdateOnlineProtectPassword")), 0);
}

// A refused update keeps the password on both sides and says why: a wrong
// current password, or a first password from a shop not logged in with the
// serial (the server asks that first).
TEST(Tfm_OnlineProtectPwdCheckChange, AFailedUpdateChangesNothing)
{
    // Both cases send the same wrong current password and differ in what the server holds. With pw
    // there, the server finds a mismatch; with none, it refuses because the shop is not logged in
    // with the serial.
    const struct
    {
        QString onServer;
        QString said;
    } cases[] = {
        {QStringLiteral("pw"), QStringLiteral("更新在线保护信息失败：当前在线保护密码不正确")},
        {QString(), QStringLiteral("更新在线保护信息失败：只有以本机序列号登录了连锁服务端的店铺才能设置在线保护密码")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.onServer.toStdString());
        // A new world for each case keeps the server's password and request history of one case
        // out of the next.
        FormsWorld w;
        w.setServerPassword(c.onServer);
        KeptPassword kept(QStringLiteral("wrong"));
        QStringList &written = kept.written;
        Tfm_OnlineProtectPwdCheckChange form(*w.onlineBuy, kept);
        form.Edit_NewPassword->setText(QStringLiteral("n"));
        form.Edit_NewPassword2->setText(QStringLiteral("n"));
        MessageService::Script script;
        // UpdateClicked() shows two messages: the first is answered with Yes, the second reports
        // the failure checked below.
        script.answer(MessageService::Answer::Yes);
        form.UpdateClicked();
        // An ASSERT, because the next line reads element 1 and would run past the end of a shorter
        // list.
        ASSERT_EQ(script.texts().size(), 2);
        EXPECT_EQ(script.texts()[1], c.said);
        // Three places must be unchanged after the refusal: the local store, the field with the
        // current password and the server's own record.
        EXPECT_TRUE(written.isEmpty());
        EXPECT_EQ(form.Edit_OldPassword->text(), QStringLiteral("wrong"));
        EXPECT_EQ(w.serverPassword(), c.onServer);
    }
}

TEST(Tfm_OnlineProtectPwdCheckChange, TheMobileFieldIgnoresLetters)
{
    FormsWorld w;
    KeptPassword kept;
    Tfm_OnlineProtectPwdCheckChange form(*w.onlineBuy, kept);
    // Key events take the way of real typing. A setText() call would bypass an input validator and
    // prove nothing about the letters.
    QTest::keyClicks(form.Edit_BindMobilePhone, QStringLiteral("13a8b"));
    EXPECT_EQ(form.Edit_BindMobilePhone->text(), QStringLiteral("138"));
}

TEST(Tfm_UploadBackupToCloud, TheReminderRuleDecidesThePrompt)
{
    struct Case
    {
        QString param;
        QString lastTime;
        bool prompt;
    };
    // The parameter holds a rule number and a count of days, measured against the fixed clock.
    // Rule 1 does not prompt. Rule 2 prompts although the last upload is only one day old. Rule 3
    // compares the age with the days: 05-30 is 2 days back, less than 7, so no prompt; 05-20 is 12
    // days back, so it prompts.
    const QList<Case> cases = {
        {QStringLiteral("1,7"), QString(), false},
        {QStringLiteral("2,7"), QStringLiteral("2026-05-31 12:00:00"), true},
        {QString(), QString(), true},   // the default "3,7" with no upload yet
        {QStringLiteral("3,7"), QStringLiteral("2026-05-30 12:00:00"), false},
        {QStringLiteral("3,7"), QStringLiteral("2026-05-20 12:00:00"), true},
    };
    for (const Case &c : cases) {
        FormsWorld w;
        // An empty entry leaves the parameter out altogether, which is how the default rule comes
        // into play.
        if (!c.param.isEmpty())
            w.params.insert(QStringLiteral("BKUploadToCloudParam"), c.param);
        if (!c.lastTime.isEmpty())
            w.params.insert(QStringLiteral("BKUploadToCloudLastTime"), c.lastTime);
        Tfm_UploadBackupToCloud prompt(w.cloud());
        EXPECT_EQ(prompt.ShouldPrompt(), c.prompt) << c.param.toStdString() << " " << c.lastTime.toStdString();
    }
}

TEST(Tfm_UploadBackupToCloud, NowChecksTheDaysAndLaterDoesNot)
{
    FormsWorld w;
    w.holdMessages(1);   // the service was reached, with a quota of 4
    Tfm_UploadBackupToCloud prompt(w.cloud());
    prompt.ShouldPrompt();
    EXPECT_EQ(prompt.Label_CloudStorageMaxFiles->text(), QStringLiteral("4"));
    prompt.RadioButton_UploadIntervalCate_2->setChecked(true);
    // Zero is a valid number but below the least interval of 1, so it gets a different message
    // from the text x further down, which is no number at all.
    prompt.Edit_UpdateIntevalDays->setText(QStringLiteral("0"));
    MessageService::Script script;
    prompt.UploadNowClicked();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("备份上传云端间隔天数不能小于 1")});
    prompt.Edit_UpdateIntevalDays->setText(QStringLiteral("x"));
    prompt.UploadNowClicked();
    EXPECT_EQ(script.texts().last(), QStringLiteral("备份上传云间隔天数数值有误"));
    // After two refused inputs no choice may be recorded, or the caller would start an upload with
    // a bad interval.
    EXPECT_EQ(prompt.chosen(), Tfm_UploadBackupToCloud::ChoiceNone);
    prompt.Edit_UpdateIntevalDays->setText(QStringLiteral("5"));
    prompt.UploadNowClicked();
    EXPECT_EQ(prompt.chosen(), Tfm_UploadBackupToCloud::ChoiceNow);
    // The saved text joins the checked radio button and the days: button 2 and 5 days give 2,5.
    EXPECT_EQ(w.params.value(QStringLiteral("BKUploadToCloudParam")), QStringLiteral("2,5"));

    Tfm_UploadBackupToCloud second(w.cloud());
    // The same kind of input that would stop an upload now is left in the field, to show that
    // putting it off does not look at the days.
    second.Edit_UpdateIntevalDays->clear();
    second.UploadLaterClicked();
    EXPECT_EQ(second.chosen(), Tfm_UploadBackupToCloud::ChoiceLater);
}

TEST(Tfm_DownloadBackupFromCloud, ListsStoredBackupsAndFetchesOne)
{
    FormsWorld w;
    const QString source = w.world.dir.filePath(QStringLiteral("20260601_10001.mdbbkz"));
    {
        // The inner block ends before the upload, so the QFile is closed and its 5000 bytes are on
        // disk when they are read.
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(5000, 'b'));
    }
    w.onlineBuy->UploadFileToCloud(source, true, true, false);
    // The label's time comes from this run parameter, which the test sets itself to have a known
    // text to compare with.
    w.params.insert(QStringLiteral("BKUploadToCloudLastTime"), QStringLiteral("2026-06-01 12:00:00"));
    Tfm_DownloadBackupFromCloud form(w.cloud());
    MessageService::Script script;
    form.GetData();
    EXPECT_EQ(form.dmd_FileInfoSet.rowCount(), 1);
    EXPECT_TRUE(form.Btn_DownloadFile->isEnabled());
    EXPECT_EQ(form.Label_LastUploadTime->text(), QStringLiteral("末次上传备份时间：2026-06-01 12:00:00"));
    const QString target = w.world.dir.filePath(QStringLiteral("fetched.mdbbkz"));
    // Takes the place of the file dialog, which would wait for a user. It checks the title and the
    // suggested name, which is the stored backup's own, and answers with a path different from the
    // source.
    form.ChooseTarget = [&](QWidget *, const QString &title, const QString &, const QString &name, const QString &) {
        EXPECT_EQ(title, QStringLiteral("选择从‘云端’下载的文件保存的位置"));
        EXPECT_EQ(name, QStringLiteral("20260601_10001.mdbbkz"));
        return std::optional<QString>(target);
    };
    form.DownloadClicked();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("从‘云端’下载指定文件完成")});
    QFile fetched(target);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the file came back complete, not merely that a file
    // was created.
    EXPECT_EQ(fetched.readAll(), QByteArray(5000, 'b'));
}

TEST(Tfm_DownloadBackupFromCloud, ARefusedListClosesTheScreen)
{
    FormsWorld w;
    w.world.server->script(QStringLiteral("BaiduCloudStorageGetClientUploadFileInfoSet"),
                           ScriptedAnswer::result(ClientAccessStore::result(false, QStringLiteral("未开通云存储"))));
    Tfm_DownloadBackupFromCloud form(w.cloud());
    // Shown first, because a dialog that was never shown is invisible anyway and the last check
    // would then say nothing about closing.
    form.show();
    MessageService::Script script;
    form.GetData();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("未开通云存储")});
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    EXPECT_FALSE(form.isVisible());
}

// The shop as the page addresses read it: a number, 2026-06-01, online on.
struct PageShop : IOnlinePageShop
{
    int id = 0;
    bool online = true;
    explicit PageShop(int shopId) : id(shopId) {}
    int ShopId() override { return id; }
    QDate BusinessDate() override { return QDate(2026, 6, 1); }
    // Reads the field on each call, so a test can switch the shop offline between two addresses.
    bool OnlineVisible() override { return online; }
};

TEST(TfrmOnlinePage, AddressesCarryTheShopsIdentity)
{
    OnlinePageServices s;
    PageShop shop(0);
    s.shop = &shop;
    // The ampersand in the serial would split the query if it were put in as it is; the address
    // must carry it as %26.
    s.identity = {QStringLiteral("A&B"), QStringLiteral("x"), 2, QStringLiteral("http://h/Halvorine")};
    s.weixinBaseUrl = QStringLiteral("http://w");
    // This base address ends in a slash and the one above does not; both must give exactly one
    // slash before the path.
    s.lorvantBaseUrl = QStringLiteral("http://l/");
    s.pageKey = QStringLiteral("key");
    bool &online = shop.online;
    EXPECT_EQ(TfrmOnlinePage::PageUrl(TfrmOnlinePage::ManageOnline, s),
              QStringLiteral("http://h/Halvorine/asp/OnlineStartInfo_Quellix.aspx?SerialNumber=A%26B&ClientExtraID=x&UKeyCategory=2"));
    // The shop number is scrambled with the business date as yyyyMMdd followed by the page key,
    // here 20260601key. Shop number 0 is encoded like any other and not left out.
    const QString zero = Tvx_StrTools::ScrambleToHex(QStringLiteral("0"), QStringLiteral("20260601key"));
    EXPECT_EQ(TfrmOnlinePage::PageUrl(TfrmOnlinePage::WXOnline, s),
              QStringLiteral("http://w/WeixinSample/WeiX/ShopInf.aspx?E_ShopID=%1&Version=1").arg(zero));
    EXPECT_TRUE(TfrmOnlinePage::PageUrl(TfrmOnlinePage::LorvantSCOnline, s).startsWith(QStringLiteral("http://l/LorvantSC/StartPage.aspx?E_ShopID=")));
    // An offline shop gets an empty address in place of a page.
    online = false;
    EXPECT_TRUE(TfrmOnlinePage::PageUrl(TfrmOnlinePage::ManageOnline, s).isEmpty());
}

TEST(TfrmOnlinePage, ShowsTheStandInsPage)
{
    ClientAccessWorld world;
    OnlinePageServices s;
    PageShop shop(10001);
    s.shop = &shop;
    s.zelvaneBaseUrl = world.server->baseUrl();
    s.pageKey = QStringLiteral("k");
    TfrmOnlinePage page(TfrmOnlinePage::ZVSCOnline, s);
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Zelvane商城管理后台"));
    page.Navigate();
    QTRY_VERIFY_WITH_TIMEOUT(page.Browser()->toPlainText().contains(QStringLiteral("E_ShopID")), 20000);
}

namespace {

// A web server of one page, its body `size` bytes, with or without its
// length announced.
class OnePageServer
{
public:
    OnePageServer(qint64 size, bool announceLength)
    {
        // No port is given, so the system picks a free one and baseUrl() reads it back. Tests can
        // then run side by side without a clash.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, size, announceLength] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, size, announceLength] {
                socket->readAll();
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
                // Without this header the client learns the size only by counting what arrives,
                // and the closed connection marks the end of the body.
                if (announceLength)
                    head += "Content-Length: " + QByteArray::number(size) + "\r\n";
                socket->write(head + "\r\n");
                socket->write(QByteArray(size, 'a'));
                // Qt closes the socket only after the pending bytes are written, so the body is
                // not cut short here.
                socket->disconnectFromHost();
            });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// The second mall's page at `baseUrl`.
OnlinePageServices mallPageAt(const QString &baseUrl)
{
    // Static because the returned services keep a pointer to the shop, which has to stay valid
    // after this function returns.
    static PageShop shop(1);
    OnlinePageServices s;
    s.shop = &shop;
    s.zelvaneBaseUrl = baseUrl;
    s.pageKey = QStringLiteral("k");
    return s;
}

} // namespace

TEST(TfrmOnlinePage, OnlyWebLinksOfAPageLeaveTheWindow)
{
    // Only http and https addresses with a host may open. The last entry has the right scheme but
    // an empty host, so checking the scheme alone would let it through.
    const struct
    {
        const char *url;
        bool opens;
    } cases[] = {
        {"http://shop.example/a", true},   {"https://shop.example/a", true},   {"file:///etc/passwd", false},
        {"mailto:a@shop.example", false},  {"javascript:alert(1)", false},     {"smb://host/share", false},
        {"http:///nohost", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmOnlinePage::MayOpenLink(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
    OnlinePageServices s;
    PageShop shop(1);
    s.shop = &shop;
    TfrmOnlinePage page(TfrmOnlinePage::ZVSCOnline, s);
    // The browser follows nothing by itself.
    EXPECT_FALSE(page.Browser()->openExternalLinks());
    EXPECT_FALSE(page.Browser()->openLinks());
}

TEST(TfrmOnlinePage, APageOverTheLimitIsRefusedWithAMessage)
{
    for (const bool announced : {true, false}) {
        // One MiB over the limit, so the page is too large whether its size is announced or has to
        // be counted.
        OnePageServer server(TfrmOnlinePage::MaxPageBytes + 1024 * 1024, announced);
        const OnlinePageServices s = mallPageAt(server.baseUrl());
        TfrmOnlinePage page(TfrmOnlinePage::ZVSCOnline, s);
        page.Navigate();
        // Waits for any text and compares afterwards, so a wrong text fails at once with its
        // content instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(!page.Browser()->toPlainText().isEmpty(), 20000);
        EXPECT_EQ(page.Browser()->toPlainText(), TfrmOnlinePage::TooLargeText()) << announced;
        if (announced) {
            page.show();
            test::shot(page, "OnlinePageTooLarge");
        }
    }
    // A page within the limit is shown.
    OnePageServer small(1000, true);
    const OnlinePageServices s = mallPageAt(small.baseUrl());
    TfrmOnlinePage page(TfrmOnlinePage::ZVSCOnline, s);
    page.Navigate();
    // The counterpart to the refusals: 1000 bytes must come through as content, or a window that
    // refuses everything would pass this test.
    QTRY_VERIFY_WITH_TIMEOUT(page.Browser()->toPlainText().startsWith(QStringLiteral("aaaa")), 20000);
}
