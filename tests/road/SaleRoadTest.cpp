// One sale's road through the program as a new shop meets it: the demo home
// as scripts/run makes it, the stand-in server as a process of its own on a
// free port, the program's modules created, wired and started as main()
// does, and the cashier opened from the menu. Card type, card with deposit,
// a bill of services paid by card, a bill with a product, the receipt, a
// void, the same sale on the mirror while the server is down and its replay
// once it is back; the card's money is checked on the server and in the
// shop's database at every step.
#include "app/ProgramModules.h"
#include "cards/CardTypeEditing.h"
#include "cards/MemberCardIssue.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "payment/BillMultiPay.h"
#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/TfrmSaleBill.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "shell/TfrmInputPSW.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "app/TransferModules.h"
#include "stock/transfers/AllotJournal.h"
#include "stock/transfers/MaterialAllotStock.h"
#include "stock/transfers/ui/Tfm_store_AllotBillDetails.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotHistory.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool portAnswers(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(200);
}

// The stand-in server as scripts/run starts it, in a process of its own.
class ServerProcess
{
public:
    ServerProcess(QString dataDir, int port) : m_dataDir(std::move(dataDir)), m_port(port) {}
    ~ServerProcess() { stop(); }

    bool start()
    {
        m_process.setProgram(QStringLiteral(QUELLIX_SERVER));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dataDir});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return portAnswers(m_port); }, 15000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_dataDir;
    int m_port;
    QProcess m_process;
};

// A window nobody answers would hang the road: one left open for long is
// named as a failure and closed.
class StuckWindowWatch
{
public:
    StuckWindowWatch()
    {
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || qobject_cast<TfrmSaleBill *>(w)) {
                m_seen = nullptr;
                return;
            }
            // The demo's card and administrator have no password: the
            // cashier confirms the prompt as it is.
            if (auto *prompt = qobject_cast<TfrmInputPSW *>(w); prompt && prompt->isVisible()) {
                prompts << prompt->windowTitle();
                prompt->edtPassword->clear();
                prompt->btnOK->click();
                return;
            }
            if (w != m_seen) {
                m_seen = w;
                m_since.restart();
                return;
            }
            if (m_since.elapsed() < 15000)
                return;
            ADD_FAILURE() << "a window was left waiting: " << w->metaObject()->className() << " \""
                          << w->windowTitle().toStdString() << "\"";
            shot(*w, "stuck-window");
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
            m_seen = nullptr;
        });
        m_timer.start();
    }

    QStringList prompts;

private:
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

class SaleRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        m_port = freePort();
        ASSERT_GT(m_port, 0);
        // The demo home exactly as scripts/run makes it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), m_home + QStringLiteral("UpgradeDataBase.bas")));
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        env.insert(QStringLiteral("QUELLIX_SERVER_PORT"), QString::number(m_port));
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();
        server = std::make_unique<ServerProcess>(m_home + QStringLiteral("server"), m_port);
        ASSERT_TRUE(server->start());

        ProgramHome::setOverride(m_dir.path());
        // The shop has semi-offline work allowed, as one that wants the mirror does.
        TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"), QStringLiteral("HalfOfflineEnabeld"),
                              QStringLiteral("1"));
        modules.CreateModules();
        // The log-in window's work: the administrator of the demo.
        modules.sys->User().LogOn({QStringLiteral("11"), QStringLiteral("管理员")});
        modules.CreateMainWindow();
        modules.WireAndStart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return modules.remote->MainSvrCanAccess(); }, 30000));
    }

    void TearDown() override
    {
        modules.Shutdown();
        SoapTransport::releaseForCurrentThread();
        server.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    DbConnection &db() { return modules.sys->ADOConnSQL(); }
    QVariant local(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    int itemId(const QString &code)
    {
        return local(QStringLiteral("select intID from ProductItem where vhrCode=?"), {code}).toInt();
    }
    // The card's money as the stand-in server keeps it (its own file).
    double serverMoney(int cardId)
    {
        const QString name = QStringLiteral("road-server-check");
        double money = -1;
        {
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            s.setDatabaseName(m_home + QStringLiteral("server/QuellixServer.db"));
            s.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (s.open()) {
                QSqlQuery q(s);
                q.prepare(QStringLiteral("select AccountSurplus from SvrCards where ID=?"));
                q.addBindValue(cardId);
                if (q.exec() && q.next())
                    money = q.value(0).toDouble();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return money;
    }

    int createCardType()
    {
        modules.member->LoadCardTypeList();
        CardTypeEditing editing(*modules.member, modules.sys->ShopID());
        editing.StartNew(1);
        editing.Apply({{QStringLiteral("Name"), QStringLiteral("金卡")}, {QStringLiteral("Discount"), 1.0}});
        EXPECT_FALSE(editing.Validate(1, 0).has_value());
        int id = 0;
        EXPECT_TRUE(editing.Save(id));
        return id;
    }

    // A member and a money card with its first deposit, as the card dialog
    // issues them.
    int issueCard(int cardType, const QString &cardNo, double deposit)
    {
        MemTable &m = modules.member->dxMD_Member;
        if (!m.isActive())
            m.open();
        m.append();
        m.setValue(QStringLiteral("Code"), QStringLiteral("0001"));
        m.setValue(QStringLiteral("Name"), QStringLiteral("王芳"));
        m.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        m.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13800000001"));
        m.post();
        const int member = modules.member->InsertMember(m, nullptr);
        EXPECT_GT(member, 0);
        MemberCardIssue::Services s;
        TDMSys *sys = modules.sys.get();
        s.Now = [sys] { return sys->GetNow(); };
        s.BusinessDate = [](const QDateTime &t) { return t.date(); };
        s.UserName = [sys] { return sys->User().Name(); };
        s.ShopID = [sys] { return sys->ShopID(); };
        s.Authorise = [](const QString &) { return true; };
        MemberCardIssue issue(*modules.member, *modules.dao, db(), s, {});
        MemberCardIssue::Request r;
        r.SaleType = MemberCardIssue::MoneyCard;
        r.MemberID = member;
        r.MemberName = QStringLiteral("王芳");
        r.CardNO = cardNo;
        EXPECT_TRUE(issue.ApplyCardType(r, cardType));
        r.PaidMoney = deposit;
        r.AccountMoney = deposit;
        const MemberCardIssue::Result result = issue.Issue(r);
        EXPECT_TRUE(result.Deposited) << result.Message.toStdString();
        return result.CardID;
    }

    QTemporaryDir m_dir;
    QString m_home;
    int m_port = 0;
    std::unique_ptr<ServerProcess> server;
    ProgramModules modules;
    StuckWindowWatch watch;
};

// Settles what the cashier shows with the bound card paying all of it.
void settleByCard(TfrmSaleBill &form, const QString &cardNo, MessageService::Script &script)
{
    ASSERT_TRUE(form.BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
    BillMultiPay &pay = form.PayModel();
    ASSERT_TRUE(pay.IsFullyPaid()) << script.texts().join('|').toStdString();
    form.mnuAccountClick();
}

} // namespace

TEST_F(SaleRoad, CardTypeCardBillsReceiptVoidMirrorAndReplay)
{
    MessageService::Script script;
    // The demo's shop and its account reach the server from the first start.
    ASSERT_GT(modules.sys->ShopID(), 0);
    const int cardType = createCardType();
    ASSERT_GT(cardType, 0) << script.texts().join('|').toStdString();
    const int card = issueCard(cardType, QStringLiteral("8001"), 500);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(card), 500);

    const int wash = itemId(QStringLiteral("001"));
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(wash, 0);
    ASSERT_GT(shampoo, 0);
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);

    int servicesBill = 0, mixedBill = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        // A bill of services only, paid by card.
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        servicesBill = form->BillID();
        ASSERT_GT(servicesBill, 0) << script.texts().join('|').toStdString();
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {servicesBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 450);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decMoneyCardSurplus from Sale_BillPayDetails where intBillID=? and intType=1"),
                               {servicesBill})
                             .toDouble(),
                         450);
        EXPECT_EQ(form->CardField(QStringLiteral("Balance"))->text(), QStringLiteral("450.00"));

        // A bill with a service and a product: the product leaves the stock.
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        form->ItemFrame()->AddItem(shampoo);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        mixedBill = form->BillID();
        ASSERT_NE(mixedBill, servicesBill);
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {mixedBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 312);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 19);

        // The receipt shows the card's money after the payment.
        const TDMBillPrint::SaleReceiptData receipt = modules.billPrint->LoadSaleReceipt(mixedBill);
        EXPECT_DOUBLE_EQ(receipt.bill.value(QStringLiteral("会员卡余额")).toDouble(), 312);

        // The void gives the money and the product back.
        script.answer(Answer::Yes);
        form->mnuBackOutClick();
        EXPECT_EQ(local(QStringLiteral("select intBackOut from Sale_Bill where intID=?"), {mixedBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 450);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);
    });
    QString message;
    modules.systemWin->RunFunction(508, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_FALSE(HasFailure()) << script.texts().join('|').toStdString();

    // The mirror takes the card data before the server goes away.
    modules.mirror->StartFullDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.mirror->Syncing(); }, 60000));
    ASSERT_FALSE(modules.mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty()) << script.texts().join('|').toStdString();
    // The mirror keeps a card's money account under the card's id in its own range.
    const qint64 moneyAccount = 1000000000 + card;
    const QString mirrorMoney = QStringLiteral("select round(decMoneySurplus, 2) from su_member_Account where intID=?");
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 450);

    // The server stops; the shop switches to semi-offline work and sells the
    // same bill of services on the mirror.
    server->stop();
    modules.mirror->CanSwitchHalfOffline(true);
    modules.remote->SetLocalReduStatus(1);
    int offlineBill = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        offlineBill = form->BillID();
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {offlineBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_EQ(form->CardField(QStringLiteral("Balance"))->text(), QStringLiteral("400.00"));
    });
    modules.systemWin->RunFunction(508, message);
    ASSERT_GT(offlineBill, 0) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 400);
    EXPECT_DOUBLE_EQ(serverMoney(card), 450);
    EXPECT_GT(local(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt(), 0);

    // The server is back: the sale made on the mirror is booked there once.
    ASSERT_TRUE(server->start());
    modules.remote->SetLocalReduStatus(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return local(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt() == 0; },
        150000));
    EXPECT_DOUBLE_EQ(serverMoney(card), 400);
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {offlineBill}).toInt(), 1);
    EXPECT_FALSE(script.texts().join('|').contains(QStringLiteral("Server was unable"))) << script.texts().join('|').toStdString();
}

// The windows of the road, opened from the menu as a cashier opens them, fit
// a 1024x768 screen with their buttons inside.
TEST_F(SaleRoad, TheRoadsWindowsFitA1024x768Screen)
{
    MessageService::Script script;
    const QSize screen(1024, 768);
    for (const int function : {108, 203, 302, 308, 508, 501, 617, 803, 902}) {
        SCOPED_TRACE(function);
        const QWidgetList before = QApplication::topLevelWidgets();
        QList<QPair<QString, QSize>> seen;
        const auto measure = [&seen, function](QWidget *w) {
            QApplication::processEvents();
            std::fprintf(stderr, "  %s size %dx%d minimum %dx%d\n", w->metaObject()->className(), w->width(), w->height(),
                         w->minimumSizeHint().width(), w->minimumSizeHint().height());
            // A maximised window takes the screen it is given; what it needs is its minimum.
            const QSize needed = w->isMaximized() ? w->minimumSizeHint() : w->frameGeometry().size();
            seen.append({w->windowTitle(), needed.expandedTo(w->minimumSizeHint())});
            shot(*w, qPrintable(QStringLiteral("window-%1-%2").arg(function).arg(seen.size())));
        };
        bool modal = false;
        // The wait dialog of a server call comes first; the window follows.
        std::function<void(QDialog *)> onWindow = [&](QDialog *w) {
            if (qobject_cast<Tfm_RemoteCallWaitResult *>(w) || qobject_cast<Tfm_DisposeWaitDlg *>(w)) {
                onNextModal<QDialog>(onWindow);
                return;
            }
            modal = true;
            measure(w);
            w->reject();
        };
        onNextModal<QDialog>(onWindow);
        QString message;
        modules.systemWin->RunFunction(function, message);
        QApplication::processEvents();
        // A window the menu opened without waiting for it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !modal) {
                measure(w);
                w->close();
            }
        for (const auto &[title, size] : seen) {
            std::fprintf(stderr, "function %d \"%s\": %dx%d\n", function, qPrintable(title), size.width(), size.height());
            EXPECT_LE(size.width(), screen.width()) << title.toStdString();
            EXPECT_LE(size.height(), screen.height()) << title.toStdString();
        }
    }
}

// F11, the numeric pad's "-" (the default of the item-input key setting)
// and the menu command each open the item-input dialog on a new bill.
TEST_F(SaleRoad, TheItemInputDialogOpensFromF11TheKeypadMinusAndTheMenu)
{
    MessageService::Script script;
    QStringList opened;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        // The cashier opens its new bill by itself.
        QTest::qWaitFor([form] { return form->CashierState() == TfrmSaleBill::Opened; }, 2000);
        ASSERT_EQ(form->CashierState(), TfrmSaleBill::Opened) << script.texts().join('|').toStdString();
        form->activateWindow();
        QTest::qWaitFor([form] { return form->isActiveWindow(); }, 2000);
        QAction *menuCommand = nullptr;
        for (QAction *a : form->findChildren<QAction *>())
            if (a->text() == QStringLiteral("新增消费项目输入"))
                menuCommand = a;
        ASSERT_NE(menuCommand, nullptr);
        const QList<QPair<QString, std::function<void()>>> ways{
            {QStringLiteral("F11"), [form] { QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_F11); }},
            {QStringLiteral("keypad -"),
             [form] { QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Minus, Qt::KeypadModifier); }},
            {QStringLiteral("menu"), [menuCommand] { menuCommand->trigger(); }},
        };
        for (const auto &[name, press] : ways) {
            bool shown = false;
            onNextModal<Tfm_ConsumeItemInput>([&shown](Tfm_ConsumeItemInput *dialog) {
                shown = true;
                dialog->reject();
            });
            form->activateWindow();
            QTest::qWaitFor([form] { return form->isActiveWindow(); }, 2000);
            press();
            if (QTest::qWaitFor([&shown] { return shown; }, 3000))
                opened << name;
        }
    });
    QString message;
    modules.systemWin->RunFunction(508, message);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("F11"), QStringLiteral("keypad -"), QStringLiteral("menu")}))
        << script.texts().join('|').toStdString();
}

// A transfer's road from the menu: the demo shop is the head shop of a chain
// with one branch; the transfer history (435) opens from the menu, its new
// bill sends shampoo to the branch, and the stock leaves the shop while the
// server holds the bill waiting for the branch.
TEST_F(SaleRoad, ATransferBillIsSentFromTheMenu)
{
    {
        ServerStore store(m_home + QStringLiteral("server"));
        ShopSession::addAccount(store, QStringLiteral("branch1"), QStringLiteral("branch-pw"));
        store.setValue(QStringLiteral("Shop.branch1.HeadShop"), modules.sys->WebUserName());
        store.setValue(QStringLiteral("Shop.branch1.Name"), QStringLiteral("分店一"));
    }
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(shampoo, 0);
    // The shop's products are known to the chain under their global keys.
    db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='G101' where intID=?"), {shampoo});
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, 9101)"),
              {shampoo});
    MessageService::Script script;
    bool sent = false;
    onNextModal<Tfm_store_ProductAllotHistory>([&](Tfm_store_ProductAllotHistory *history) {
        const auto close = qScopeGuard([history] { history->reject(); });
        shot(*history, "transfer-history");
        QPushButton *add = nullptr;
        for (QPushButton *b : history->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("新增产品调拨"))
                add = b;
        ASSERT_NE(add, nullptr);
        onNextModal<Tfm_store_AllotBillDetails>([&](Tfm_store_AllotBillDetails *form) {
            const auto closeBill = qScopeGuard([form] {
                if (form->isVisible())
                    form->reject();
            });
            shot(*form, "transfer-bill");
            const int branch = form->DestShops()->findText(QStringLiteral("分店一"));
            ASSERT_GE(branch, 0);
            form->DestShops()->setCurrentIndex(branch);
            form->Categories()->setCurrentIndex(0);
            form->Products()->setCurrentIndex(form->Products()->findText(QStringLiteral("101:洗发水")));
            emit form->Products()->activated(form->Products()->currentIndex());
            form->AmountEdit()->setValue(2);
            form->AddButton()->click();
            ASSERT_EQ(form->Lines()->rowCount(), 1) << script.texts().join('|').toStdString();
            script.answer(Answer::Yes);
            form->ActionButton()->click();
            sent = form->Result() > 0;
        });
        add->click();
    });
    QString message;
    modules.systemWin->RunFunction(435, message);
    EXPECT_TRUE(sent) << script.texts().join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("本次调拨操作完成"))) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 18);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill where intBillType=9")).toInt(), 1);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_AllotJournal")).toInt(), 0);
}

// A commit cut short before the server heard of it (its stock bill booked,
// its journal row written) is settled once the transfers start again: the
// server holds no such bill, so the goods go back into stock.
TEST_F(SaleRoad, ATransferCutShortIsSettledWhenTheTransfersStart)
{
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(shampoo, 0);
    MaterialAllotStock stock(*modules.material);
    AllotStockLine line;
    line.productId = shampoo;
    line.amount = 1;
    line.price = 10;
    line.money = 10;
    {
        DbTransaction tx(db());
        ASSERT_TRUE(stock.BookAllotOut(QStringLiteral("DB-CUT-1"), QString(), false, {line}, QString()));
        AllotJournal(db(), [] { return QDateTime::currentDateTime(); })
            .Add(AllotJournal::CommitOut, QStringLiteral("DB-CUT-1"), 0, 0, QDate::currentDate());
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 19);
    TransferModules restarted(modules);
    EXPECT_TRUE(QTest::qWaitFor([&] { return local(QStringLiteral("select count(*) from Material_AllotJournal")).toInt() == 0; },
                                20000));
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill where vhrOPKey='DB-CUT-1' and intBackOut=0")).toInt(), 0);
}
