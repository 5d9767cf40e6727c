// A new salon joins its chain as the README's first day walks it, with every
// program as scripts/run ships it: quellix-demo-home makes the demo home and
// its server's data folder, quellix-server runs as a process of its own, the
// operator makes the second shop's account, number and keys with the
// server's commands beside it, and the shop starts the program on an empty
// home of its own as main() starts it: the first start has the
// administrator set his password and enter the shop's account, then the
// log-in takes that password and the main window starts its work. Then a
// card sold and paid at the cashier, the sale data uploaded and a picture
// put up, all with what the operator made and the shop entered; no row
// written by hand.
#include "tests/road/RoadProgram.h"

#include "app/FirstStart.h"
#include "app/ItemModules.h"
#include "app/MemberModules.h"
#include "app/MessagingModules.h"
#include "app/ShellModules.h"
#include "chain_accounts/ui/Tfm_DownloadIntegrateSyncData.h"
#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "core/sys/TDBHelper.h"
#include "items/ProductItemStore.h"
#include "members/Tdm_ImageOperate.h"
#include "messaging/Tdm_CSSMS.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "server/ServerStore.h"
#include "shell/desk/TfrmAbourt.h"
#include "shell/desk/TfrmCompanyEdit.h"
#include "shell/TfrmMDIMain.h"
#include "shell/TfrmSetPassword.h"
#include "shell/Tloginfrm.h"
#include "shell/desk/TfrmNavigation2015.h"
#include "shell/desk/TfrmOPNavigation.h"
#include "shell/desk/TfrmShopServerAccount.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>

using namespace quellix;
using namespace quellix::test;

namespace {

using road::AdminPassword;

const QString kAccount = QStringLiteral("salon2");
const QString kPassword = QStringLiteral("Salon2-pw");
constexpr int kShopId = 20;

class ShopSetupRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_demo = m_dir.path() + QStringLiteral("/demo/");
        m_shop = m_dir.path() + QStringLiteral("/salon2");
        ASSERT_TRUE(QDir().mkpath(m_demo));
        ASSERT_TRUE(QDir().mkpath(m_shop));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), m_demo + QStringLiteral("UpgradeDataBase.bas")));
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_demo);
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
        ASSERT_TRUE(demo.waitForFinished(60000));
        const QByteArray demoSaid = demo.readAll();
        ASSERT_EQ(badEnd(demoSaid, demo.exitStatus(), demo.exitCode()).toStdString(), "") << demoSaid.toStdString();
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_demo + QStringLiteral("server"));
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
    }
    void TearDown() override
    {
        stopProgram();
        server.reset();
        ProgramHome::setOverride(QString());
    }

    // quellix-server --data <the server's folder> <args>, beside the running
    // server: what it said, after its exit code was checked.
    QString op(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_demo + QStringLiteral("server")} + args);
        EXPECT_TRUE(p.waitForStarted(10000));
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << said.toStdString();
        return said;
    }
    static QString shownOnce(const QString &said, const QString &pattern)
    {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(said);
        EXPECT_TRUE(m.hasMatch()) << said.toStdString();
        return m.captured(1);
    }

    // The connection main() proves first; on a new home it makes the
    // database file.
    void openHome()
    {
        ProgramHome::setOverride(m_shop);
        const QString script = m_shop + QStringLiteral("/UpgradeDataBase.bas");
        if (!QFile::exists(script))
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), script));
        QString reason;
        ASSERT_TRUE(TDBHelper::OpenMainConnection(&reason)) << reason.toStdString();
    }
    // The program as main() starts it after its first start: the modules,
    // the main window shown, the log-in with the administrator's password;
    // done once the window's work has begun.
    void startProgram()
    {
        openHome();
        ASSERT_FALSE(FirstStart::Needed());
        modules = std::make_unique<ProgramModules>();
        modules->CreateModules();
        modules->CreateMainWindow();
        modules->WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
        bool loginShown = false;
        onNextModal<Tloginfrm>([&](Tloginfrm *login) {
            shot(*login, "road-login");
            loginShown = true;
            login->SelectUser(11);
            login->EdtPsw->setText(AdminPassword());
            login->ImgOKClick();
        });
        bool started = false;
        modules->shell->mainWindow()->OnWorkStarted = [&started] { started = true; };
        modules->shell->mainWindow()->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 60000)) << "the main window's work never began";
        EXPECT_TRUE(loginShown);
        EXPECT_EQ(modules->sys->User().ID(), QStringLiteral("11"));
    }
    void stopProgram()
    {
        if (!modules)
            return;
        modules->Shutdown();
        SoapTransport::releaseForCurrentThread();
        modules.reset();
        TLog::CloseAll();
    }
    bool loggedIn()
    {
        try {
            return modules->remoteModules->remote().IsLogined(Tdm_RemoteSvr::MainServer);
        } catch (const std::exception &) {
            return false;
        }
    }
    DbConnection &db() { return modules->sys->ADOConnSQL(); }
    QVariant local(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }

    // The shop form from the menu (101), its server account dialog driven
    // by `fill` as a person types; `drive` gets the dialog after each try.
    void enterAccount(const std::function<void(TfrmShopServerAccount *)> &drive)
    {
        bool reached = false;
        onNextModal<TfrmCompanyEdit>([&](TfrmCompanyEdit *form) {
            const auto close = qScopeGuard([form] { form->reject(); });
            form->edtName->setText(QStringLiteral("二号店"));
            form->edtLinkTel->setText(QStringLiteral("0571-7654321"));
            ASSERT_NE(form->btnServerAccount, nullptr);
            ASSERT_TRUE(form->btnServerAccount->isEnabled());
            onNextModal<TfrmShopServerAccount>([&](TfrmShopServerAccount *dialog) {
                const auto closeDialog = qScopeGuard([dialog] {
                    if (dialog->isVisible())
                        dialog->reject();
                });
                shot(*dialog, "shop-server-account");
                reached = true;
                drive(dialog);
            });
            form->btnServerAccount->click();
            ASSERT_TRUE(form->SaveShop());
        });
        QString message;
        modules->shell->systemWin().RunFunction(101, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_TRUE(reached);
    }
    static void fill(TfrmShopServerAccount *d, const QString &url, const QString &user, const QString &password, int shop,
                     const QString &key, const QString &smsKey)
    {
        d->edtServerUrl->setText(url);
        d->edtWebUserName->setText(user);
        d->edtWebPassword->setText(password);
        d->edtShopId->setText(QString::number(shop));
        d->edtShopKey->setText(key);
        d->edtSmsKey->setText(smsKey);
    }
    // "核对并保存" and the check's end: the fault said ('' when kept).
    static QString press(TfrmShopServerAccount *d)
    {
        d->btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([d] { return !d->Checking(); }, 60000));
        return d->lblStatus->text();
    }
    int createCardType()
    {
        modules->members->member().LoadCardTypeList();
        CardTypeEditing editing(modules->members->member(), modules->sys->ShopID());
        editing.StartNew(1);
        editing.Apply({{QStringLiteral("Name"), QStringLiteral("金卡")}, {QStringLiteral("Discount"), 1.0}});
        EXPECT_FALSE(editing.Validate(1, 0).has_value());
        int id = 0;
        EXPECT_TRUE(editing.Save(id));
        return id;
    }
    // A customer and a money card with its first deposit, as the card
    // dialog sells them.
    int sellCard(int cardType, const QString &cardNo, double deposit)
    {
        MemTable &m = modules->members->member().dxMD_Member;
        if (!m.isActive())
            m.open();
        m.append();
        m.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        m.setValue(QStringLiteral("Code"), QStringLiteral("0001"));
        m.setValue(QStringLiteral("Name"), QStringLiteral("赵敏"));
        m.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13800000021"));
        m.post();
        const int member = modules->members->member().InsertMember(m, nullptr);
        EXPECT_GT(member, 0);
        struct IssueContext : ICardIssueContext, ICardFaceToFacePay
        {
            TDMSys &sys;
            explicit IssueContext(TDMSys &s) : sys(s) {}
            QDateTime Now() override { return sys.GetNow(); }
            QDate BusinessDate(const QDateTime &t) override { return t.date(); }
            QString UserName() override { return sys.User().Name(); }
            int ShopID() override { return sys.ShopID(); }
            bool Authorise(const QString &) override { return true; }
            void AddBackCalcTask(int, int, const QDateTime &, const QDateTime &) override {}
            QString SendDepositNotice(int) override { return QString(); }
            QString Pay(int, double) override { return QString(); }
            void Refund(const QString &) override {}
            void LinkTrade(const QString &, int) override {}
        } context(*modules->sys);
        MemberCardIssue::Services services{.context = context, .wallet = context};
        MemberCardIssue issue(modules->members->member(), *modules->dao, db(), services, {});
        MemberCardIssue::Request r;
        r.SaleType = MemberCardIssue::MoneyCard;
        r.MemberID = member;
        r.MemberName = QStringLiteral("赵敏");
        r.CardNO = cardNo;
        EXPECT_TRUE(issue.ApplyCardType(r, cardType));
        r.PaidMoney = deposit;
        r.AccountMoney = deposit;
        const MemberCardIssue::Result result = issue.Issue(r);
        EXPECT_TRUE(result.Deposited) << result.Message.toStdString();
        return result.CardID;
    }
    // A service as the item editor saves it.
    int makeService(const QString &name, double price)
    {
        ProductItemStore items(db(), modules->items->baseData(), nullptr);
        MemTable row;
        items.NewItem(row, 0, 0);
        row.setValue(QStringLiteral("vhrName"), name);
        row.setValue(QStringLiteral("vhrShortCode"), QStringLiteral("XJC"));
        row.setValue(QStringLiteral("decOutPrice"), price);
        row.setValue(QStringLiteral("intNotSell"), 0);
        const ProductItemStore::CheckFailure f = items.Check(row, 0, 0);
        EXPECT_TRUE(f.message.isEmpty()) << f.message.toStdString();
        return items.Save(row, nullptr, nullptr);
    }
    // A bill of the service settled at the cashier by the card, from the menu.
    int sellByCard(int item, const QString &cardNo, MessageService::Script &script)
    {
        int bill = 0;
        onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
            const auto closeForm = qScopeGuard([form] { form->close(); });
            form->mnuNewClick();
            form->ItemFrame()->AddItem(item);
            QApplication::processEvents();
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            ASSERT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
            form->mnuAccountClick();
            bill = form->BillID();
        });
        QString message;
        modules->shell->systemWin().RunFunction(508, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return bill;
    }
    QString secret(const char *name) { return Secrets(m_shop + QStringLiteral("/secrets.ini")).value(QLatin1String(name), QString()); }

    QTemporaryDir m_dir;
    QString m_demo;
    QString m_shop;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<ProgramModules> modules;
    road::StuckWindowWatch watch;
};

} // namespace

TEST_F(ShopSetupRoad, ANewSalonJoinsItsChainThroughTheProgramAndSellsUploadsAndPutsUpAPicture)
{
    // The mirror's first download, which a new home is offered, is taken;
    // everything else is read and closed.
    const QString firstDownload =
        QStringLiteral("您尚未从服务端下载过完整同步数据，建议您进行下载以便保持这部分数据与服务器上的一致性，您要下载吗 ?");
    MessageService::Script script;
    script.answerBy([&](const MessageService::Shown &shown) {
        return std::optional<MessageService::Answer>(shown.text == firstDownload ? MessageService::Answer::Yes
                                                                                 : MessageService::Answer::Ok);
    });

    // The operator's first day for the new shop, beside the running server.
    op({QStringLiteral("--add-account"), kAccount, QStringLiteral("--record-shop"), QStringLiteral("%1=%2").arg(kAccount).arg(kShopId)},
       (kPassword + QLatin1Char('\n')).toUtf8());
    // The shop's name and contacts the chain keeps, which the shop takes.
    op({QStringLiteral("--shop-details"), kAccount + QStringLiteral("=西湖店|王芳|13800000000|西湖路8号")});
    const QString shopKey = shownOnce(op({QStringLiteral("--make-shop-key"), QString::number(kShopId)}),
                                      QStringLiteral("\\(shown only now\\): ([0-9a-f]{32})$"));
    const QString smsKey = shownOnce(op({QStringLiteral("--make-sms-key")}), QStringLiteral("\\(shown only now\\): (\\{[-0-9A-F]+\\})$"));
    ASSERT_FALSE(shopKey.isEmpty());
    ASSERT_FALSE(smsKey.isEmpty());
    const QString url = QStringLiteral("127.0.0.1:%1").arg(server->port());

    // The shop's first start on an empty home, as main() runs it: the
    // database is made, the administrator sets his password, then each
    // wrong entry of the account is said in the program's words and keeps
    // nothing; then the operator's values are checked and kept.
    // A web server that is no chain server, at an address the shop may
    // mistype for its chain's.
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    QObject::connect(&web, &QTcpServer::newConnection, [&web] {
        while (QTcpSocket *socket = web.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    openHome();
    ASSERT_TRUE(FirstStart::Needed());
    bool passwordSet = false;
    onNextModal<TfrmSetPassword>([&](TfrmSetPassword *d) {
        shot(*d, "road-first-password");
        d->EdtNewPsw->setText(AdminPassword());
        d->EdtConfirmPsw->setText(AdminPassword());
        d->btnOK->click();
        passwordSet = true;
    });
    QStringList faults;
    QString shownAddress;
    QString typedNumber;
    onNextModal<TfrmShopServerAccount>([&](TfrmShopServerAccount *d) {
        const auto closeDialog = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        shot(*d, "shop-server-account");
        // A new home names no chain server yet.
        shownAddress = d->edtServerUrl->text();
        // Full-width digits typed are the number's digits.
        d->edtShopId->clear();
        d->edtShopId->insert(QStringLiteral("２０"));
        typedNumber = d->edtShopId->text();
        fill(d, QStringLiteral("http://127.0.0.1 :%1").arg(server->port()), kAccount, kPassword, kShopId, shopKey, smsKey);
        faults << press(d);
        fill(d, QStringLiteral("127.0.0.1:%1").arg(web.serverPort()), kAccount, kPassword, kShopId, shopKey, smsKey);
        faults << press(d);
        fill(d, url, kAccount, QStringLiteral("not-the-pw"), kShopId, shopKey, smsKey);
        faults << press(d);
        fill(d, url, kAccount, kPassword, kShopId + 1, shopKey, smsKey);
        faults << press(d);
        fill(d, url, kAccount, kPassword, kShopId, QStringLiteral("0123456789abcdef0123456789abcdef"), smsKey);
        faults << press(d);
        // A well-formed SMS key the operator did not make.
        fill(d, url, kAccount, kPassword, kShopId, shopKey, QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
        faults << press(d);
        EXPECT_TRUE(secret(Secrets::WebUserName).isEmpty());
        EXPECT_TRUE(secret("UpLoadKey").isEmpty());
        EXPECT_TRUE(secret(Tdm_CSSMS::LoginKeyName).isEmpty());
        fill(d, url, kAccount, kPassword, kShopId, shopKey, smsKey);
        faults << press(d);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    ASSERT_EQ(FirstStart::Run(), FirstStart::Outcome::SetUp) << script.texts().join('|').toStdString();
    EXPECT_TRUE(passwordSet);
    EXPECT_EQ(shownAddress, QString());
    EXPECT_EQ(typedNumber, QStringLiteral("20"));
    ASSERT_EQ(faults.size(), 7) << script.texts().join('|').toStdString();
    EXPECT_EQ(faults[0], QStringLiteral("服务端地址“http://127.0.0.1 :%1”的格式不对，请按服务端管理员给出的原样输入，例如 http://192.168.1.10:8731")
                             .arg(server->port()));
    EXPECT_EQ(faults[1], QStringLiteral("http://127.0.0.1:%1 不是连锁服务端，请检查服务端地址。").arg(web.serverPort()));
    EXPECT_EQ(faults[2], QStringLiteral("网络账户或密码不正确，未保存。"));
    EXPECT_EQ(faults[3], QStringLiteral("店铺编号 21 没有在服务端登记为账户 salon2 的店铺，请联系服务端管理员，未保存。"));
    EXPECT_EQ(faults[4], QStringLiteral("店铺密钥不是服务端为店铺 20 生成的密钥，未保存。"));
    EXPECT_EQ(faults[5], QStringLiteral("短信登录密钥不是服务端管理员生成的短信登录密钥，请按服务端管理员给出的原样输入，未保存。"));
    EXPECT_EQ(faults[6], QString());
    // The first start asks for no restart: the program is made after it.
    EXPECT_FALSE(script.texts().contains(QStringLiteral("服务端地址已保存，重新启动程序后使用新的地址。")))
        << script.texts().join('|').toStdString();
    // Kept where the program reads them, the secrets in secrets.ini only.
    EXPECT_EQ(secret(Secrets::WebUserName), kAccount);
    EXPECT_EQ(secret(Secrets::WebPassword), kPassword);
    EXPECT_EQ(secret("UpLoadKey"), shopKey);
    EXPECT_EQ(secret(Tdm_CSSMS::LoginKeyName), smsKey);
    // The checks left nothing on the server: every check session ended,
    // and no serial is anybody's candidate before the program logs in.
    const ServerStore store(m_demo + QStringLiteral("server"));
    EXPECT_EQ(store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrUserName='salon2'"));
        return q.next() ? q.value(0).toInt() : -1;
    }),
              0);
    const QString listedBefore = op({QStringLiteral("--list")});

    // The program then starts as on any day: the log-in takes the password
    // the administrator set, and the shop logs in at its chain's server
    // with what was entered. A new home's operation wizard comes up once
    // the work has begun; the administrator reads it and leaves it.
    bool wizardShown = false;
    onNextModal<TfrmOPNavigation>([&](TfrmOPNavigation *wizard) {
        shot(*wizard, "road-first-wizard");
        wizardShown = true;
        wizard->btnExit->click();
    });
    startProgram();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizardShown; }, 10000));
    EXPECT_EQ(local(QStringLiteral("select intShopID from UseCompany")).toInt(), kShopId);
    EXPECT_EQ(local(QStringLiteral("select count(*) from UseCompany")).toInt(), 1);
    EXPECT_EQ(modules->sys->ShopID(), kShopId);
    EXPECT_EQ(modules->sys->WebUserName(), kAccount);
    // The shop's details came from the chain's server before the work
    // began: the status pane names the shop as its chain does.
    EXPECT_EQ(local(QStringLiteral("select vhrName || '|' || vhrLinkMan || '|' || vhrLinkTel || '|' || vhrAddress from UseCompany")).toString(),
              QStringLiteral("西湖店|王芳|13800000000|西湖路8号"))
        << script.texts().join('|').toStdString();
    QStringList panes;
    for (const QLabel *label : modules->shell->mainWindow()->statusBar()->findChildren<QLabel *>())
        panes << label->text();
    EXPECT_TRUE(panes.contains(QStringLiteral("使用单位：西湖店"))) << panes.join('|').toStdString();
    EXPECT_EQ(modules->sys->GetSysInfoValue(QStringLiteral("ShopName")), QStringLiteral("西湖店"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, 60000)) << "the shop never logged in with what it entered";
    // The new home is offered its mirror's first download (semi-offline
    // work is not on) once the window's work began; taken, the full-sync
    // dialog shows it load.
    EXPECT_NE(IniFile(m_shop + QStringLiteral("/config.ini")).value(QStringLiteral("Online"), QStringLiteral("HalfOfflineEnabeld")).value_or(QString()),
              QStringLiteral("1"));
    QStringList syncLines;
    bool syncShown = false;
    onNextModal<Tfm_DownloadIntegrateSyncData>([&](Tfm_DownloadIntegrateSyncData *d) {
        shot(*d, "road-first-mirror-download");
        syncShown = true;
        d->Btn_Start->click();
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->Memo_Info->toPlainText().contains(QStringLiteral("从服务端下载重要数据完成"))
                                               || d->Memo_Info->toPlainText().contains(QStringLiteral("失败")); },
                                    60000));
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->Btn_Cancel->isEnabled() && d->Btn_Start->isEnabled(); }, 10000));
        syncLines = d->Memo_Info->toPlainText().split(QLatin1Char('\n'));
        d->Btn_Cancel->click();
    });
    modules->shell->mainWindow()->tmrCheckPromptIntegrateSync.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return syncShown && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(script.texts().contains(firstDownload)) << script.texts().join('|').toStdString();
    EXPECT_TRUE(syncLines.join('|').contains(QStringLiteral("从服务端下载重要数据完成"))) << syncLines.join('|').toStdString();
    EXPECT_FALSE(local(QStringLiteral("select sValue from SysInfo where sName='DASTimeStamp'")).toString().isEmpty());

    auto *navigation = modules->shell->mainWindow()->findChild<TfrmNavigation2015 *>();
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->rzrlblShopID->text(), QString::number(kShopId));

    // The shop form names the shop; opened again, the account dialog shows
    // no secret.
    enterAccount([&](TfrmShopServerAccount *d) {
        EXPECT_EQ(d->edtServerUrl->text(), QStringLiteral("http://") + url);
        EXPECT_EQ(d->edtWebUserName->text(), kAccount);
        EXPECT_EQ(d->edtShopId->text(), QString::number(kShopId));
        for (QLineEdit *e : {d->edtWebPassword, d->edtShopKey, d->edtSmsKey})
            EXPECT_TRUE(e->text().isEmpty());
    });
    EXPECT_EQ(local(QStringLiteral("select vhrName from UseCompany")).toString(), QStringLiteral("二号店"));


    // 关于 shows the serial the shop reads out to its operator, who finds it
    // in his list and gives it to the shop's chain. This machine's serial is
    // the demo chain's already (the demo home on the same machine got it):
    // the operator moves it. A serial no chain has yet is listed as a
    // candidate, as the server's own tests show.
    QString serial;
    onNextModal<TfrmAbourt>([&](TfrmAbourt *about) {
        shot(*about, "road-about");
        serial = about->edtSerial->text();
        about->reject();
    });
    QString message;
    modules->shell->systemWin().RunFunction(901, message);
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_EQ(serial, modules->sys->GetClientSerialNumber());
    EXPECT_FALSE(listedBefore.contains(QStringLiteral("for the chain of salon2"))) << listedBefore.toStdString();
    const QString listed = op({QStringLiteral("--list")});
    EXPECT_TRUE(listed.contains(QStringLiteral("serial %1: ").arg(serial.toUpper()))) << listed.toStdString();
    op({QStringLiteral("--move-serial"), QStringLiteral("%1=%2").arg(serial, kAccount)});
    // The SMS service takes the shop with the key the operator made and the
    // shop entered.
    Tdm_CSSMS &sms = modules->messaging->sms();
    EXPECT_NO_THROW(sms.Login()) << script.texts().join('|').toStdString();
    EXPECT_TRUE(sms.GetLogined());

    // A card sold to a customer and a service paid with it at the cashier,
    // booked at the server under the entered account; the bill's sale data
    // goes up with the entered key.
    const int card = sellCard(createCardType(), QStringLiteral("2001"), 300);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    const int bill = sellByCard(makeService(QStringLiteral("洗剪吹"), 50), QStringLiteral("2001"), script);
    ASSERT_GT(bill, 0) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill}).toInt(), 1)
        << script.texts().join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return local(QStringLiteral("select count(*) from UpLoadData where vhrDataName='Sale_Bill' and intDataID=? and bitIsUpLoad=1"),
                         {bill})
                       .toInt()
                == 1;
        },
        60000))
        << "the bill's sale data never went up: "
        << local(QStringLiteral("select group_concat(vhrDataName || ':' || bitIsUpLoad) from UpLoadData")).toString().toStdString();
    EXPECT_GT(ServerStore(m_demo + QStringLiteral("server")).value(QStringLiteral("UpLoad.Count.%1").arg(kShopId), QStringLiteral("0")).toInt(), 0);

    // A picture put up with the entered shop number and key.
    const QString picture = modules->members->images().SavePng([] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }());
    ASSERT_FALSE(picture.isEmpty());
    // Kept under its name's one form (the hex digits small).
    const QString kept = m_demo + QStringLiteral("server/CommandImages/") + picture.toLower();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(kept); }, 60000)) << picture.toStdString();
}
