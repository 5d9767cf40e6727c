/*
 * Sets up the member layer on a local shop database, so that tests can run deposits from card
 * booking to bill and then read both the shop's and the server's side. DepositModule builds a
 * chain from connection to data access object, card accounts, booking and controller, and at the
 * end hands pointers to them to dm. DepositHost answers what the member layer asks of the rest of
 * the program and keeps messages and recalculations in lists of the module, while the data access
 * object asks DepositCommon. Both take the time from the module's one clock, so moving it moves
 * the business day for both.
 */
#pragma once

#include "MemberFixture.h"
#include "tests/data_access/RecordingUploadQueue.h"
#include "tests/testmain/UpgradedDatabase.h"

#include "chain_accounts/AccountMgrCardBooking.h"
#include "chain_accounts/IMirrorTableDownload.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Model_Member.h"
#include "members/TMemberController.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace quellix::test {

// The common services as the data access object sees them.
class DepositCommon : public IDaoCommon
{
public:
    // Keeps a reference to the caller's clock, not a copy: a test that moves the clock is seen at
    // the next GetNow, and the clock must outlive this object.
    explicit DepositCommon(QDateTime &clock) : now(clock) {}
    QDateTime GetNow() override { return now; }
    // The day switches at 6 in the morning.
    QDate GetBusinessDate(const QDateTime &moment) override
    {
        // 05:59 on 2 March still belongs to 1 March; 06:00 on 2 March is already 2 March.
        return moment.time().hour() < 6 ? moment.date().addDays(-1) : moment.date();
    }
    // The same user and station as DepositHost gives; change them together, or the data access
    // object and the member layer work under different ones.
    int GetCurrentOptPersID() override { return 7; }
    int GetCurrentStationID() override { return 3; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_payModes; }
    void LogText(const QString &) override {}

    QDateTime &now;

private:
    MemTable m_payModes;
};

// The deposits ask the mirror for nothing.
class IdleMirror : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

// The rest of the program as the member layer sees it: a pinned clock with
// the day switching at 6, user 7 at station 3, the SMS and WeChat messages
// and the recalculations asked kept by the module.
struct DepositModule;
struct DepositHost : IMemberShopDay, IMemberBillHeader, IMemberMessaging, IMemberRecalcQueue, IMemberRights
{
    explicit DepositHost(DepositModule &module) : m(module) {}
    DepositModule &m;
    // Must be set before ShopName is called, since calling an empty std::function throws. The
    // module's constructor sets it for both of its hosts.
    std::function<QString()> shopName;

    QDateTime Now() override;
    QDate BusinessDate() override;
    QDate BusinessDateOf(const QDateTime &moment) override;
    QString RunParam(const QString &name, const QString &defaultValue) override;
    int UserID() override { return 7; }
    int StationID() override { return 3; }
    QString ShopName() override { return shopName(); }
    QString ShopTel() override { return QStringLiteral("0571-1234567"); }
    QString ShopAddress() override { return QStringLiteral("长街1号"); }
    QString PayModeName(int mode) override
    {
        return mode == 10000 ? QStringLiteral("混合结算") : mode == 1 ? QStringLiteral("现金") : QStringLiteral("其他");
    }
    bool SendSMS(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                 double &charged) override;
    void AddNotifySMSCount(int cardId, int amount) override;
    void PostWeixinMessage(int kind, int id, const QString &content) override;
    void QueueBackCalc(int group, const QDate &date) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    // The rights the module holds: "f" for the user's, "f/user" for a given user's.
    int Purview(int functionId) override;
    int UserPurview(int functionId, int userId) override;
};

// The member data layer of MemberModule with its local side: a database made
// by the upgrade script (plus the gift tables of the card screens), the data
// access object, a recording upload queue, the card bookings through the
// card-account client, the settings modules and the facade; the
// recalculations asked are kept.
struct DepositModule : MemberModule
{
    // Removed from disk with the module. It is declared before db, so the connection is closed
    // before the folder goes.
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    // Binds to the clock of the MemberModule base, which is already built when this member is
    // initialised.
    DepositCommon common{clock};
    std::unique_ptr<Tdm_DAO> dao;
    RecordingUploadQueue uploads;
    IdleMirror mirror;
    std::unique_ptr<Tdm_AccountMgr> accounts;
    std::unique_ptr<AccountMgrCardBooking> booking;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    std::unique_ptr<TDM_Model_Member> model;
    std::unique_ptr<TMemberController> controller;
    QStringList backCalcs;
    QStringList sentSMS;
    QStringList weixin;
    QStringList rights;
    DepositHost controllerHost{*this};
    DepositHost billHost{*this};

    DepositModule() : DepositModule(QString(), QString()) {}
    // The program on a shop file another run left (empty: a new one),
    // against the chain server at `serverUrl` (empty: the module's own).
    DepositModule(const QString &shopFile, const QString &serverUrl) : MemberModule(serverUrl.isEmpty())
    {
        // Comes first, because the card accounts below are built on svr.
        if (!serverUrl.isEmpty())
            startAgainst(serverUrl);
        // The local variable hides the method of the same name even in its own initialiser, hence
        // this->.
        const QString file = shopFile.isEmpty() ? this->file() : shopFile;
        // A shop file handed in is opened as it stands, with the rows the other run left; copying
        // the upgraded database is for a new file alone.
        const QString failure = shopFile.isEmpty() ? copyUpgradedDatabase(file) : QString();
        db = std::make_unique<DbConnection>(DbSettings{file, shopFile.isEmpty() ? 200 : 5000}, QStringLiteral("deposits"));
        db->open();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // The guard lets a shop file that already holds these tables from an earlier module pass.
        db->exec(QStringLiteral("create table if not exists Gift (intID integer primary key autoincrement, vhrName text, "
                                "decCentPrice real, decTotalAmount real, intStatus integer)"));
        db->exec(QStringLiteral("create table if not exists CentConvertGift (intID integer primary key autoincrement, "
                                "intGiftID integer)"));
        // From here each object takes references to ones made before it, so the order can't be
        // changed freely; the destructor goes the opposite way.
        dao = std::make_unique<Tdm_DAO>(*db, common, uploads);
        accounts = std::make_unique<Tdm_AccountMgr>(*svr, *dao, mirror);
        booking = std::make_unique<AccountMgrCardBooking>(*accounts);
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        model = std::make_unique<TDM_Model_Member>(*db, *profile, &controllerHost);

        // Reads the module's shopName at each call, so a test may change it after construction;
        // the bill header's name below stays fixed.
        controllerHost.shopName = [this] { return shopName; };
        billHost.shopName = [] { return QStringLiteral("丽人坊"); };
        TMemberController::Services s;
        s.day = &controllerHost;
        s.shop = &controllerHost;
        s.messages = &controllerHost;
        s.recalc = &controllerHost;
        controller = std::make_unique<TMemberController>(*dm, *model, *booking, s);

        // Filled last because it points at the objects made above, the controller among them. They
        // are raw pointers: the module remains the owner.
        TDM_Member::LocalData l;
        l.db = db.get();
        l.dao = dao.get();
        l.uploads = &uploads;
        l.booking = booking.get();
        l.settings = profile.get();
        l.day = &controllerHost;
        l.recalc = &controllerHost;
        l.points = controller.get();
        l.billHeader = &billHost;
        dm->SetLocalData(l);
    }
    // The path in this module's own folder, even when the module was opened on another run's shop
    // file.
    QString file() const { return dir.path() + QStringLiteral("/QuellixDB.db"); }
    // The remote module started against a server of another process.
    void startAgainst(const QString &url)
    {
        // The short heartbeat lets the wait below see the server soon; afterwards it is set to a
        // minute so that heartbeats hardly mix with the calls under test. A server not reached
        // within 30 seconds fails the test, but construction goes on.
        svr->Start(QStringLiteral("12"), 10, 60, QString(), url, QString(), QString(), QString(), 1234);
        svr->SetHeartbeatIntervalMSec(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return svr->MainSvrCanAccess(); }, 30000));
        svr->SetHeartbeatIntervalMSec(60000);
    }
    ~DepositModule()
    {
        // Users go before what they use: the controller before the model and booking, the accounts
        // before the data access object, and that before its connection.
        controller.reset();
        model.reset();
        booking.reset();
        accounts.reset();
        dao.reset();
        db.reset();
    }

    QVariant local(const QString &sql, const QVariantList &values = {}) { return db->scalar(sql, values); }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        // The condition is pasted into the statement as text, without bound values. The default
        // 1=1 counts the whole table.
        return db->scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where).toInt();
    }
    // A value of the stand-in's own database.
    QVariant server(const QString &sql, const QVariantList &values = {})
    {
        return main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            return q.exec() && q.next() ? q.value(0) : QVariant();
        });
    }
    // The operations the stand-in received, in order, of those named.
    QStringList receivedOf(const QStringList &operations) const
    {
        QStringList out;
        for (const auto &r : main->received())
            if (operations.contains(r.operation))
                out << r.operation;
        return out;
    }

    int addMember(const QString &name, const QString &mobile)
    {
        MemTable &t = dm->dxMD_Member;
        t.append();
        // Codes count up per module: the first member gets 0001, the second 0002.
        setFields(t, {{"Code", QStringLiteral("%1").arg(++m_members, 4, 10, QLatin1Char('0'))}, {"Name", name}, {"Sex", "女"}, {"MobilePhone", mobile}, {"ShortCode", "ZS"},
                      {"Birth", "1990-03-05"}});
        t.post();
        return dm->InsertMember(t, nullptr);
    }
    int addCard(const QString &cardNo, int memberId, double money = 100, double paid = 80)
    {
        MemTable card;
        card.setFields(TDM_Member::CardFields(true));
        card.open();
        card.append();
        setFields(card, {{"CardNO", cardNo}, {"MemberID", memberId}, {"CardTypeID", 0}, {"Password", "111"}});
        card.post();
        return dm->InsertMemberCard(card, money, paid);
    }
    // Writes the account straight into the server's database with a surplus of 0, so no remote
    // call shows up among those received. Code and name are fixed, whatever the member. It returns
    // void because ASSERT_TRUE needs that; a failure leaves this method, but not the calling test.
    void creditAccount(int memberId, double limit)
    {
        const bool added = main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName, AccountSurplus,"
                                     " CreditLimitMoney) VALUES (?,?,?,0,?)"));
            for (const QVariant &v : QVariantList{memberId, QStringLiteral("0001"), QStringLiteral("张三"), limit})
                q.addBindValue(v);
            return q.exec();
        });
        ASSERT_TRUE(added);
    }
    // Built from the arguments and fixed texts without reading the database, so the card number is
    // 8001 even if the card was added under another.
    TDM_Member::DepositCard depositCard(int cardId, int memberId, int saleType = 1, double points = 0)
    {
        TDM_Member::DepositCard c;
        c.ID = cardId;
        c.MemberID = memberId;
        c.CardNO = QStringLiteral("8001");
        c.CardTypeName = QStringLiteral("金卡");
        c.MemberName = QStringLiteral("张三");
        c.SaleType = saleType;
        c.JF = points;
        return c;
    }

    // Reaches the member layer through DepositHost::RunParam; DepositCommon::GetRunParam ignores
    // it and returns the default.
    QHash<QString, QString> runParams;
    QString shopName = QStringLiteral("丽人坊");

private:
    int m_members = 0;
};

// The bodies stand here because they need the complete DepositModule, and are inline because a
// header may be included by several sources.
inline QDateTime DepositHost::Now() { return m.clock; }
inline QDate DepositHost::BusinessDate() { return m.common.GetBusinessDate(m.clock); }
inline QDate DepositHost::BusinessDateOf(const QDateTime &moment) { return m.common.GetBusinessDate(moment); }
inline QString DepositHost::RunParam(const QString &name, const QString &defaultValue)
{
    return m.runParams.value(name, defaultValue);
}
inline bool DepositHost::SendSMS(const QStringList &mobiles, const QString &content, bool interactive,
                                 QString &outcome, double &charged)
{
    // Kept as numbers, content and interactive flag: two numbers a and b with the text hi, sent
    // interactively, give "a,b|hi|1". The outcome is a success with 2 charged every time.
    m.sentSMS << mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content + QLatin1Char('|')
                     + (interactive ? QStringLiteral("1") : QStringLiteral("0"));
    outcome = QStringLiteral("短信发送完成 !");
    charged = 2;
    return true;
}
inline void DepositHost::AddNotifySMSCount(int card, int amount) { m.dao->AddNotifySMSCount(card, amount); }
inline void DepositHost::PostWeixinMessage(int kind, int id, const QString &content)
{
    // The content is joined after the arg calls, so a %1 inside it stays as written.
    m.weixin << QStringLiteral("%1|%2|").arg(kind).arg(id) + content;
}
inline int DepositHost::Purview(int f) { return m.rights.contains(QString::number(f)) ? 1 : 0; }
inline int DepositHost::UserPurview(int f, int user)
{
    // Held apart from the plain right: with only "12/7" in the list, UserPurview(12, 7) is 1 but
    // Purview(12) is 0.
    return m.rights.contains(QStringLiteral("%1/%2").arg(f).arg(user)) ? 1 : 0;
}
inline void DepositHost::QueueBackCalc(int group, const QDate &date)
{
    m.backCalcs << QStringLiteral("group %1 %2").arg(group).arg(date.toString(Qt::ISODate));
}
inline void DepositHost::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    // Seconds are dropped: type 2 and data 5 over one business day give "task 2 5 2026-12-14 06:00
    // 2026-12-15 06:00".
    m.backCalcs << QStringLiteral("task %1 %2 %3 %4")
                       .arg(type)
                       .arg(data)
                       .arg(start.toString(QStringLiteral("yyyy-MM-dd HH:mm")), end.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace quellix::test

