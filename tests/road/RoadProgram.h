#pragma once

// The program as scripts/run ships it, for the roads a user walks: the demo
// home that quellix-demo-home makes in a temporary folder, the stand-in
// server as a process of its own on a port it binds itself, and the
// program's modules created, wired and started as main() does, with the
// demo's administrator logged on.
#include "app/MemberModules.h"
#include "app/ProgramModules.h"
#include "app/RemoteModules.h"
#include "app/StandInServerAddress.h"
#include "app/StockModules.h"
#include "cards/CardTypeEditing.h"
#include "cards/ICardManageContext.h"
#include "cards/MemberCardIssue.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/sys/DbConnection.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/ui/TfrmSaleBill.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmInputPSW.h"
#include "core/widgets/TfQueryList.h"
#include "core/widgets/TfQueryListFind.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/ChildProgramEnd.h"
#include "tests/testmain/ServerProgram.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quellix::test::road {

// The main menu's entry of a function number, in whichever submenu it sits.
inline QAction *MenuEntry(QMenu *menu, int functionId)
{
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu()) {
            if (QAction *found = MenuEntry(sub, functionId))
                return found;
        } else if (a->data().toInt() == functionId) {
            return a;
        }
    }
    return nullptr;
}

// The password the roads give the demo's administrator, as someone does
// at his first log-in.
inline QString AdminPassword() { return QStringLiteral("Road-11"); }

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
            // The demo's cards have no password; the administrator has the
            // one the road gave him (an empty one confirms nothing).
            if (auto *prompt = qobject_cast<TfrmInputPSW *>(w); prompt && prompt->isVisible()) {
                prompts << prompt->windowTitle();
                prompt->edtPassword->setText(prompt->windowTitle().contains(QStringLiteral("管理员"))
                                                 ? AdminPassword()
                                                 : QString());
                prompt->btnOK->click();
                return;
            }
            if (w != m_seen || w->property("quellixTestDriving").toBool()) {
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

// Every window the main menu's dispatcher opens, function by function:
// `look` sees each window while it is up (a window it opens in turn too),
// once, and the window is closed after. A list's search window is answered
// with its condition left empty when `fillLists` is set, so the list comes up
// with every row; else it is closed as any window. Questions are the
// caller's to script. Returns how many functions showed a window; `opened`,
// when given, gets the numbers of those functions. `answer`, when given, is
// offered each window a window opens before it (a start month, a period to
// choose): one it answers, returning true, closes itself as its answer does
// and is not looked at.
inline int WalkMenuWindows(TdmSystemWin &dispatcher, QWidget *mainWindow, const std::function<void(QWidget *)> &look,
                           bool fillLists, QSet<int> *opened = nullptr,
                           const std::function<bool(QWidget *)> &answer = {})
{
    QSet<QWidget *> looked;
    QPointer<QWidget> current;
    const auto see = [&](QWidget *w) {
        looked.insert(w);
        const QPointer<QWidget> before = current;
        current = w;
        // The closer waits while its own turn runs: a window the look opens
        // (a printer's dialog) is closed by a watch of its own.
        QTimer nested;
        nested.setInterval(30);
        QObject::connect(&nested, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m == current || qobject_cast<TfrmInputPSW *>(m) || TDMSysGui::WaitForm())
                return;
            // A list that asks for its search once it is up, while it is
            // being looked at, is answered as the closer answers one.
            if (auto *find = qobject_cast<TfQueryListFind *>(m); find && fillLists && !looked.contains(m)) {
                looked.insert(m);
                find->btnOK->click();
                return;
            }
            if (auto *dialog = qobject_cast<QDialog *>(m))
                dialog->reject();
            else
                m->close();
        });
        nested.start();
        QApplication::processEvents();
        look(w);
        current = before;
    };
    QHash<QWidget *, QElapsedTimer> firstSeen;
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        // A window still fetching its rows behind the wait window lets this
        // timer run from inside its fetch: it is looked at once the fetch is
        // done, never in the middle of it.
        if (TDMSysGui::WaitForm())
            return;
        // The road's password prompts are answered by the stuck-window watch;
        // a window being looked at is left until the look is done (one it
        // opens meanwhile is looked at and closed as any).
        if (!w || w == current || qobject_cast<TfrmInputPSW *>(w))
            return;
        if (auto *find = qobject_cast<TfQueryListFind *>(w); find && fillLists && !looked.contains(w)) {
            looked.insert(w);
            find->btnOK->click();
            return;
        }
        // A list asks for its search and fetches its rows once it is up:
        // it is looked at with its rows, or after a while without them.
        if (auto *list = qobject_cast<TfQueryList *>(w); list && fillLists && !list->IsOpen() && !looked.contains(w)) {
            if (!firstSeen.contains(w))
                firstSeen[w].start();
            if (firstSeen[w].elapsed() < 3000)
                return;
        }
        if (answer && !looked.contains(w) && answer(w)) {
            looked.insert(w);
            return;
        }
        if (!looked.contains(w))
            see(w);
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    });
    closer.start();
    int count = 0;
    for (const FunctionEntry &e : dispatcher.MenuEntries()) {
        if (!e.opener || e.kind != FunctionKind::Form)
            continue;
        looked.clear();
        firstSeen.clear();
        QString message;
        dispatcher.RunFunction(e.id, message);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != mainWindow && !looked.contains(w)) {
                see(w);
                w->close();
            }
        if (!looked.isEmpty()) {
            ++count;
            if (opened)
                opened->insert(e.id);
        }
    }
    closer.stop();
    return count;
}

class RoadProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), m_home + QStringLiteral("UpgradeDataBase.bas")));
        // The demo home exactly as scripts/run makes it, then the server on
        // the port it binds itself, which the home is pointed at.
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(QUELLIX_DEMO_HOME), {});
        ASSERT_TRUE(demo.waitForFinished(60000));
        const QByteArray demoSaid = demo.readAll();
        ASSERT_EQ(badEnd(demoSaid, demo.exitStatus(), demo.exitCode()).toStdString(), "") << demoSaid.toStdString();
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_home + QStringLiteral("server"));
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
        m_port = server->port();
        PointAtStandInServer(m_home + QStringLiteral("config.ini"), m_port);

        ProgramHome::setOverride(m_dir.path());
        // The shop has semi-offline work allowed, as one that wants the mirror does.
        TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Online"), QStringLiteral("HalfOfflineEnabeld"),
                              QStringLiteral("1"));
        beforeModules();
        modules.CreateModules();
        // The log-in window's work: the administrator of the demo, who sets
        // his password at the first log-in.
        modules.sysUser->SetPassword(11, AdminPassword());
        modules.sys->User().LogOn({QStringLiteral("11"), QStringLiteral("管理员")});
        modules.CreateMainWindow();
        modules.WireAndStart();
        // Generous: on a loaded machine or an instrumented build the start-up
        // alone can take most of half a minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return modules.remoteModules->remote().MainSvrCanAccess(); }, 60000));
        // The server answers before the start-up's log-in is through; a
        // road begins once the shop is logged in, as a user at the desk does.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                try {
                    return modules.remoteModules->remote().IsLogined(Tdm_RemoteSvr::MainServer);
                } catch (const std::exception &) {
                    return false;
                }
            },
            30000));
    }

    // The machine's settings a road needs before the program starts (the
    // settings page's choices that take effect at the next start).
    virtual void beforeModules() {}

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
    // The first row of a query on the stand-in server's own file, read-only.
    QVariantList serverRow(const QString &sql, const QVariantList &values)
    {
        const QString name = QStringLiteral("road-server-check");
        QVariantList row;
        {
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            s.setDatabaseName(m_home + QStringLiteral("server/QuellixServer.db"));
            s.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (s.open()) {
                QSqlQuery q(s);
                q.prepare(sql);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (q.exec() && q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return row;
    }
    // The card's money as the stand-in server keeps it (its own file).
    double serverMoney(int cardId)
    {
        const QVariantList row = serverRow(QStringLiteral("select AccountSurplus from SvrCards where ID=?"), {cardId});
        return row.isEmpty() ? -1 : row.first().toDouble();
    }

    int createCardType()
    {
        modules.members->member().LoadCardTypeList();
        CardTypeEditing editing(modules.members->member(), modules.sys->ShopID());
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
        return issueCard(cardType, cardNo, deposit, deposit,
                         {{QStringLiteral("Code"), QStringLiteral("0001")}, {QStringLiteral("Name"), QStringLiteral("王芳")},
                          {QStringLiteral("MobilePhone"), QStringLiteral("13800000001")}});
    }
    // The same with the money paid and the money credited apart, for a
    // customer of the given fields.
    // A package card's deposit is spread by `fundLines` as its deposit mode
    // spreads it.
    int issueCard(int cardType, const QString &cardNo, double paid, double credited,
                  const QList<QPair<QString, QString>> &memberFields, int saleKind = MemberCardIssue::MoneyCard,
                  const QStringList &fundLines = {})
    {
        MemTable &m = modules.members->member().dxMD_Member;
        if (!m.isActive())
            m.open();
        m.append();
        m.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        QString memberName;
        for (const auto &[field, value] : memberFields) {
            m.setValue(field, value);
            memberName = field == QLatin1String("Name") ? value : memberName;
        }
        m.post();
        const int member = modules.members->member().InsertMember(m, nullptr);
        EXPECT_GT(member, 0);
        // The program's user and clock; nothing queued, no notice, no wallet.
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
        } context(*modules.sys);
        MemberCardIssue::Services s{.context = context, .wallet = context};
        MemberCardIssue issue(modules.members->member(), *modules.dao, db(), s, {});
        MemberCardIssue::Request r;
        r.SaleType = saleKind;
        r.MemberID = member;
        r.MemberName = memberName;
        r.CardNO = cardNo;
        EXPECT_TRUE(issue.ApplyCardType(r, cardType));
        r.PaidMoney = paid;
        r.AccountMoney = credited;
        r.FundLines = fundLines;
        const MemberCardIssue::Result result = issue.Issue(r);
        EXPECT_TRUE(result.Deposited) << result.Message.toStdString();
        return result.CardID;
    }

    QTemporaryDir m_dir;
    QString m_home;
    int m_port = 0;
    std::unique_ptr<ServerProgram> server;
    ProgramModules modules;
    StuckWindowWatch watch;
};

} // namespace quellix::test::road
