// The generic verbs that only read, as the verb table marks them: each is
// answered while another request holds the store's lock, every statement
// it runs reads the history tables through an index (its query plan
// scans none of them), and the work SQLite counts for it (machine steps on
// the connection it reads with) stays the same when the other cards, shops
// and chains hold ten times the history. A verb whose name says it reads
// (get, can, check) is marked, unless named below with the reason it writes.
// The same holds for the operations of the services beside the generic
// call, as the operation registry marks them.
#include "ChainCaller.h"
#include "TwoChains.h"
#include "remote/SoapTransport.h"
#include "server/ChainScope.h"
#include "server/CommonVerbRegistry.h"
#include "server/ServerStore.h"
#include "server/ShopDataHooks.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace quellix;
using namespace quellix::test;

namespace {

// Verbs whose name reads as a question but which write, with the reason.
const std::map<QString, const char *> kWritesThoughNamedAsReads = {
    {QStringLiteral("shop_getonlinequeryautologintoken"), "hands out a one-time token, which it keeps"},
    {QStringLiteral("shop_getnewitemglobalcode"), "counts the chain's item codes, so no code is handed out twice"},
};

// Operations whose name reads as a question but which write, with the reason.
const std::map<QString, const char *> kOperationsWritingThoughNamedAsReads = {
    {QStringLiteral("wsbasic/GetTOKEN"), "hands out a one-time token, which it keeps"},
    {QStringLiteral("wsbasic/GetToShopNotifySet"), "marks the notifications it hands out as delivered"},
    {QStringLiteral("wsmembercard/CheckMemberCardSafeKey"), "counts the try against the card's guesses"},
    {QStringLiteral("wsmembercard/CheckMemberCardPW"), "counts the try against the card's guesses"},
    {QStringLiteral("webservice_smsoperate/CheckLoginKey"), "takes the one-time token the shop holds"},
    {QStringLiteral("webservice_smsoperate/GetOperateToken"), "hands out a one-time token, which it keeps"},
    {QStringLiteral("webservice_clientaccess/GetOperateToken"), "hands out a one-time token, which it keeps"},
    {QStringLiteral("webservice_clientaccess/CheckOnlineProtectPassword"),
     "uses up the one-time token its password is scrambled with and counts the try against the serial's guesses"},
    {QStringLiteral("webservice_clientaccess/GetOnlineProtectInfo"),
     "uses up the one-time token its proof is scrambled with and counts the proof against the serial's guesses"},
    {QStringLiteral("webservice_clientaccess/BaiduCloudStorageGetClientUploadFileInfoSet"),
     "uses up the one-time token its proof is scrambled with and counts the proof against the serial's guesses"},
};

// The tables that grow with the chains' history.
const char *const kHistoryTables[] = {"SvrAccountDetails", "SvrCardAccountDetails", "SvrCentDetails", "SvrCreditDetails",
                                      "SvrBatchPayDetails", "SvrCardAccounts",       "SvrCardPackages", "SvrCardSpecialOps",
                                      "ExtraRecords",      "ExtraRecordValues"};

bool namedAsRead(const QString &verb)
{
    for (const QString &word : verb.toLower().split(QLatin1Char('_')))
        for (const char *question : {"get", "can", "check"})
            if (word.startsWith(QLatin1String(question)) && !word.startsWith(QLatin1String("cancel")))
                return true;
    return false;
}

// An operation's name asks (a word of it is Get, Check or Is).
bool operationNamedAsRead(const QString &operation)
{
    static const QRegularExpression word(QStringLiteral("[A-Z][a-z]*"));
    for (auto it = word.globalMatch(operation); it.hasNext();) {
        const QString w = it.next().captured();
        if (w == QLatin1String("Get") || w == QLatin1String("Check") || w == QLatin1String("Is"))
            return true;
    }
    return false;
}

QString operationName(const QPair<QString, QString> &operation)
{
    return operation.first + QLatin1Char('/') + operation.second;
}

// The statements one connection ran and SQLite's count of their machine
// steps, read as each statement ends a run.
class StatementSteps
{
public:
    explicit StatementSteps(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &StatementSteps::profiled, this);
    }
    ~StatementSteps()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StatementSteps(const StatementSteps &) = delete;
    StatementSteps &operator=(const StatementSteps &) = delete;

    bool ok() const { return m_handle != nullptr; }
    // The steps of a statement's plan, one a line ('' with the error when
    // it cannot be planned).
    QString plan(const QString &sql) const
    {
        sqlite3_stmt *s = nullptr;
        const QByteArray text = QStringLiteral("EXPLAIN QUERY PLAN %1").arg(sql).toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK)
            return QStringLiteral("(not planned: %1)").arg(QString::fromUtf8(sqlite3_errmsg(m_handle)));
        QString lines;
        while (sqlite3_step(s) == SQLITE_ROW)
            lines += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))) + QLatin1Char('\n');
        sqlite3_finalize(s);
        return lines;
    }
    qint64 steps = 0;
    QStringList statements;

private:
    static int profiled(unsigned, void *self, void *statement, void *)
    {
        auto *counts = static_cast<StatementSteps *>(self);
        auto *s = static_cast<sqlite3_stmt *>(statement);
        if (qstrncmp(sqlite3_sql(s), "EXPLAIN", 7) == 0)
            return 0;
        counts->steps += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
        const QString sql = QString::fromUtf8(sqlite3_sql(s));
        if (!counts->statements.contains(sql))
            counts->statements << sql;
        return 0;
    }
    sqlite3 *m_handle = nullptr;
};

// Holds the store's lock on a thread of its own, as a long booking would,
// until let go (or, should a read wait for it, for a minute at most).
class LockHolder
{
public:
    explicit LockHolder(ServerStore &store)
        : m_thread([this, &store] {
              store.withDatabase([this](const QSqlDatabase &) {
                  std::unique_lock lock(m_mutex);
                  m_held = true;
                  m_changed.notify_all();
                  m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_letGo; });
                  m_timedOut = !m_letGo;
                  return 0;
              });
          })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    ~LockHolder()
    {
        {
            std::lock_guard lock(m_mutex);
            m_letGo = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Whether the lock was let go because its minute ran out (a read waited).
    bool timedOut()
    {
        std::lock_guard lock(m_mutex);
        return m_timedOut;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false, m_letGo = false, m_timedOut = false;
    std::thread m_thread;
};

class ReadVerbs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        ASSERT_TRUE(startTwoChains(server, o));
        Caller a{server->baseUrl()};
        const QString loggedIn = a.login(QStringLiteral("chainA"), QStringLiteral("pa"));
        ASSERT_TRUE(loggedIn.contains(QStringLiteral("Succeed=\"True\""))) << loggedIn.toStdString();
        for (const QNetworkCookie &k : a.cookies->cookiesFor(QUrl(server->baseUrl())))
            if (k.name() == ShopSession::cookieName().toLatin1())
                cookie = ShopSession::cookieName() + QLatin1Char('=') + QString::fromLatin1(k.value());
        ASSERT_FALSE(cookie.isEmpty());
        // The SMS service's reads are asked by the SMS session of chain A's serial.
        cookie += QStringLiteral("; ") + SMSServiceStore::cookieName() + QLatin1Char('=')
                  + SMSServiceStore::openSession(server->store(), QStringLiteral("SN-A"), QStringLiteral("chainA"));
        const FirstChainRows rows(a);
        ASSERT_TRUE(rows.made()) << rows.said();
        card = rows.card.toLongLong();
        member = rows.member.toLongLong();
        type = rows.type.toLongLong();
        // The card's own history: a deposit and a payment.
        for (const QString &verb : {QStringLiteral("Card_MoneyAccountFund"), QStringLiteral("Card_MoneyAccountWithdrawal")})
            a.verb(verb, 12,
                   params({{QStringLiteral("CardID"), rows.card}, {QStringLiteral("AccountMoney"), QStringLiteral("10")},
                           {QStringLiteral("FundMoney"), QStringLiteral("10")}, {QStringLiteral("Money"), QStringLiteral("10")},
                           {QStringLiteral("BillCode"), QStringLiteral("000001")}}));
        SoapTransport::releaseForCurrentThread();
    }

    // The other cards', shops' and chains' history grows by `rows` bookings
    // in every history table (chain B's shop and cards that are not ours).
    void addOthersHistory(int rows)
    {
        server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            const QString n = QString::number(rows);
            const QString series = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<%1) ").arg(n);
            for (const QString &sql : {
                     series + QStringLiteral("INSERT INTO SvrAccountDetails (CardID, AccountID, AccountCate, Kind, Money, BillCode,"
                                             " CreateTime, ShopUser) SELECT 100000 + i % 500, (i % 3) * (200000 + i), 1, 2, 1,"
                                             " 'B' || i, '2024-01-01 10:00:00.000', 'chainB' FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times, BillCode, ShopUser)"
                                             " SELECT 100000 + i % 500, -1, 0, 0, 'B' || i, 'chainB' FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCentDetails (CardID, Amount, BillCode, ShopUser) SELECT 100000 + i % 500,"
                                             " 1, 'B' || i, 'chainB' FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCreditDetails (MemberID, Money, BillCode, OptKind, ShopUser)"
                                             " SELECT 100000 + i % 500, 1, 'B' || i, 1, 'chainB' FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCardAccounts (CardID, AccountCate, ItemID, CreateTime)"
                                             " SELECT 100000 + i % 500, 3, 1 + i % 7, '2024-01-01' FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID, BillCode) SELECT 100000 + i % 500,"
                                             " 1, 'B' || i FROM s"),
                     series + QStringLiteral("INSERT INTO SvrCardSpecialOps (ShopID, CardID, DataType, Reason, CardNo)"
                                             " SELECT 34, 100000 + i % 500, 2, '挂失', 'B' || i FROM s"),
                     series + QStringLiteral("INSERT INTO ExtraRecords (vhrShop, intCateID, intOwnerID, dtmCreateTime)"
                                             " SELECT 'chainB', 1 + i % 3, 100000 + i % 500, '2024-01-01' FROM s")})
                EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
            return 0;
        });
    }

    // The verb run as the server runs a generic call, on this thread.
    QString call(const QString &verb, const QString &args)
    {
        return operate(QStringLiteral("WSBasic"), QStringLiteral("CommonRemoteCall"),
                       {{QStringLiteral("nShopID"), QStringLiteral("12")},
                        {QStringLiteral("sCallName"), verb},
                        {QStringLiteral("sArgs"), args}});
    }

    // The operation run as the server runs it, on this thread.
    QString operate(const QString &service, const QString &operation, const QList<QPair<QString, QString>> &args)
    {
        const SoapCall c{service, operation, args, server.get(), cookie, QStringLiteral("10.20.30.40")};
        try {
            ChainScope::check(c);
            const QString user = ShopDataHooks::shopOf(c);
            const ChainScope::Current scope(user.isEmpty() ? QString() : ChainScope::chainOf(c));
            ChainScope::enter(c, ChainScope::current());
            return SoapOperationRegistry::instance().find(c.service, c.operation)(c).value();
        } catch (const std::exception &e) {
            return QStringLiteral("fault: ") + QString::fromUtf8(e.what());
        }
    }

    // Every way each read verb is asked: its parameters name chain A's
    // card, member, card type and the card's money and points accounts.
    QList<QPair<QString, QString>> asked() const
    {
        QList<QPair<QString, QString>> out;
        const auto common = QList<QPair<QString, QString>>{
            {QStringLiteral("CardID"), QString::number(card)},     {QStringLiteral("CardTypeID"), QString::number(type)},
            {QStringLiteral("FundModeID"), QStringLiteral("1")},   {QStringLiteral("ParentCardID"), QString::number(card)},
            {QStringLiteral("CateID"), QStringLiteral("1")},       {QStringLiteral("OwnerID"), QString::number(member)},
            {QStringLiteral("PageLines"), QStringLiteral("20")},   {QStringLiteral("StartIndex"), QStringLiteral("0")},
            {QStringLiteral("Lines"), QStringLiteral("20")},       {QStringLiteral("PayKind"), QStringLiteral("1")},
            {QStringLiteral("GetPackageSet"), QStringLiteral("true")},
            {QStringLiteral("GetCardTypeTimeItemTimeRateSet"), QStringLiteral("true")}};
        for (const QString &verb : CommonVerbRegistry::instance().readVerbs()) {
            if (verb == QLatin1String("card_getaccountdetails")) {
                // The card's money and its points, each by the card.
                for (const int cate : {1, 5}) {
                    auto p = common;
                    p << qMakePair(QStringLiteral("AccountID"), QString::number(-(card * 10 + cate)));
                    out << qMakePair(verb, params(p));
                }
            } else {
                out << qMakePair(verb, params(common));
            }
        }
        return out;
    }

    // Every way each read operation is asked: its arguments name chain A's
    // shop, member, card and card type (`id` the one its service is of).
    QList<QPair<QString, std::function<QString()>>> askedOperations()
    {
        QList<QPair<QString, std::function<QString()>>> out;
        for (const auto &op : SoapOperationRegistry::instance().readOperations()) {
            const QString &operation = op.second;
            const qint64 id = operation.contains(QLatin1String("CardType")) ? type
                              : operation.contains(QLatin1String("MemberCard")) ? card
                                                                                 : member;
            QString since;
            Tvx_StrTools::SetParamValue(since, QStringLiteral("STime"), QStringLiteral("2024-01-01 00:00:00"));
            Tvx_StrTools::SetParamValue(since, QStringLiteral("ETime"), QStringLiteral("2030-01-01 00:00:00"));
            Tvx_StrTools::SetParamValue(since, QStringLiteral("SerialNumber"), QStringLiteral("SN-A"));
            const QList<QPair<QString, QString>> args = {
                {QStringLiteral("shopid"), QStringLiteral("12")},        {QStringLiteral("nShopID"), QStringLiteral("12")},
                {QStringLiteral("id"), QString::number(id)},             {QStringLiteral("memberid"), QString::number(member)},
                {QStringLiteral("nMemberID"), QString::number(member)},  {QStringLiteral("cardno"), QStringLiteral("A-0001")},
                {QStringLiteral("code"), QStringLiteral("01")},          {QStringLiteral("codelength"), QStringLiteral("2")},
                {QStringLiteral("lookup"), QString()},                   {QStringLiteral("limitmaxrowcount"), QStringLiteral("20")},
                {QStringLiteral("limitfirstrow"), QStringLiteral("0")},  {QStringLiteral("birthday"), QStringLiteral("2024-05-05")},
                {QStringLiteral("cnbirthday"), QString()},               {QStringLiteral("rdate"), QStringLiteral("2024-05-05")},
                {QStringLiteral("nEnrollID"), QStringLiteral("1")},      {QStringLiteral("nType"), QStringLiteral("3")},
                {QStringLiteral("nStationID"), QStringLiteral("1")},     {QStringLiteral("strParam"), QStringLiteral("chainA")},
                {QStringLiteral("sUserName"), QStringLiteral("chainA")}, {QStringLiteral("sArgs"), since}};
            out << qMakePair(operationName(op), std::function<QString()>([this, op, args] { return operate(op.first, op.second, args); }));
        }
        return out;
    }

    // Every way each read verb is asked, as a call of the generic operation.
    QList<QPair<QString, std::function<QString()>>> askedVerbs()
    {
        QList<QPair<QString, std::function<QString()>>> out;
        for (const auto &[verb, args] : asked())
            out << qMakePair(verb + QLatin1Char(' ') + Tvx_StrTools::GetParamValue(args, QStringLiteral("AccountID")),
                             std::function<QString()>([this, verb, args] { return call(verb, args); }));
        return out;
    }

    // The machine steps each way of asking took, beside the held lock; the
    // plans checked on the way.
    // (One thread holds the lock in a test: a thread that ends leaves its
    // connections to the store, which a later thread of the same id would
    // be handed.)
    std::map<QString, qint64> stepsOfEveryRead(const QList<QPair<QString, std::function<QString()>>> &ways, bool besideHeldLock)
    {
        std::map<QString, qint64> out;
        ServerStore &store = server->store();
        const QSqlDatabase read = store.withSnapshot([](const QSqlDatabase &db) { return db; });
        // A value or an account is read on the thread's own connection,
        // without the lock.
        const QSqlDatabase own = store.withOwnConnection([](const QSqlDatabase &db) { return db; });
        std::optional<LockHolder> holder;
        if (besideHeldLock)
            holder.emplace(store);
        for (const auto &[verb, ask] : ways) {
            StatementSteps steps(read), ownSteps(own);
            EXPECT_TRUE(steps.ok() && ownSteps.ok());
            const QString reply = ask();
            steps.steps += ownSteps.steps;
            for (const QString &sql : ownSteps.statements)
                if (!steps.statements.contains(sql))
                    steps.statements << sql;
            if (holder && holder->timedOut()) {
                ADD_FAILURE() << verb.toStdString() << " waited for the store's lock";
                // The lock is let go now: the verbs after are not asked beside it.
                holder.reset();
            }
            EXPECT_FALSE(reply.startsWith(QLatin1String("fault:"))) << verb.toStdString() << ": " << reply.toStdString();
            EXPECT_FALSE(steps.statements.isEmpty()) << verb.toStdString() << " read nothing";
            for (const QString &sql : QStringList(steps.statements)) {
                if (sql.startsWith(QLatin1String("BEGIN")) || sql.startsWith(QLatin1String("ROLLBACK"))
                    || sql.startsWith(QLatin1String("PRAGMA")) || sql.contains(QLatin1String("sqlite_master")))
                    continue;
                const QString lines = steps.plan(sql);
                EXPECT_FALSE(lines.startsWith(QLatin1String("(not planned"))) << sql.toStdString() << " " << lines.toStdString();
                for (const char *table : kHistoryTables) {
                    const QRegularExpression scan(QStringLiteral("\\bSCAN %1( |$)").arg(QLatin1String(table)),
                                                  QRegularExpression::MultilineOption);
                    EXPECT_FALSE(scan.match(lines).hasMatch())
                        << verb.toStdString() << " scans " << table << ":\n" << sql.toStdString() << "\n" << lines.toStdString();
                }
            }
            out[verb] = steps.steps;
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    QString cookie;
    qint64 card = 0, member = 0, type = 0;
};

} // namespace

TEST_F(ReadVerbs, EveryVerbNamedAsAQuestionIsMarkedAsAReadUnlessItWrites)
{
    const QStringList reads = CommonVerbRegistry::instance().readVerbs();
    // The card's history and the shops' start-up repair ask this one.
    EXPECT_TRUE(reads.contains(QStringLiteral("card_getaccountdetails")));
    for (const QString &verb : CommonVerbRegistry::instance().verbs()) {
        if (!namedAsRead(verb) || kWritesThoughNamedAsReads.count(verb))
            continue;
        EXPECT_TRUE(reads.contains(verb)) << verb.toStdString() << " reads but is not marked so";
    }
    for (const auto &[verb, why] : kWritesThoughNamedAsReads)
        EXPECT_TRUE(CommonVerbRegistry::instance().find(verb)) << verb.toStdString() << " (" << why << ") is no verb any more";
}

TEST_F(ReadVerbs, EveryReadIsAnsweredBesideAHeldLockThroughAnIndexAtACostOthersHistoryDoesNotChange)
{
    constexpr int kSmall = 2000;
    constexpr int kLarge = 20000;
    // A read this cheap at the large size is left alone whatever its ratio.
    constexpr qint64 kFloor = 2000;
    // Once first: the tables a verb keeps are made on its first call in a
    // run, under the lock.
    const auto ways = askedVerbs();
    for (const auto &way : ways)
        way.second();
    addOthersHistory(kSmall);
    const auto small = stepsOfEveryRead(ways, false);
    addOthersHistory(kLarge - kSmall);
    const auto large = stepsOfEveryRead(ways, true);
    ASSERT_EQ(small.size(), large.size());
    for (const auto &[way, steps] : large) {
        const qint64 before = small.at(way);
        EXPECT_TRUE(steps <= kFloor || steps <= before * 3 / 2)
            << way.toStdString() << ": " << before << " steps beside " << kSmall << " bookings of others, " << steps << " beside "
            << kLarge;
    }
}

TEST_F(ReadVerbs, EveryOperationNamedAsAQuestionIsMarkedAsAReadUnlessItWrites)
{
    QStringList reads;
    for (const auto &op : SoapOperationRegistry::instance().readOperations())
        reads << operationName(op);
    // The member, card and card type reads a shop's windows ask.
    for (const char *op : {"wsmember/GetMemberByLookUp", "wsmembercard/GetMemberCardByCardNO", "wsmembercardtype/GetMemberCardTypeListXMLString",
                           "wsmember/MemberCredit_AccountDetails"})
        EXPECT_TRUE(reads.contains(QLatin1String(op))) << op;
    QStringList all;
    for (const auto &op : SoapOperationRegistry::instance().all()) {
        all << operationName(op);
        // The generic call's verbs have their own census.
        if (op.second == QLatin1String("CommonRemoteCall") || !operationNamedAsRead(op.second)
            || kOperationsWritingThoughNamedAsReads.count(operationName(op)))
            continue;
        EXPECT_TRUE(reads.contains(operationName(op))) << operationName(op).toStdString() << " reads but is not marked so";
    }
    for (const auto &[op, why] : kOperationsWritingThoughNamedAsReads)
        EXPECT_TRUE(all.contains(op)) << op.toStdString() << " (" << why << ") is no operation any more";
    for (const QString &op : reads)
        EXPECT_FALSE(kOperationsWritingThoughNamedAsReads.count(op)) << op.toStdString() << " is marked a read but named as writing";
}

TEST_F(ReadVerbs, EveryReadOperationIsAnsweredBesideAHeldLockThroughAnIndexAtACostOthersHistoryDoesNotChange)
{
    constexpr int kSmall = 2000;
    constexpr int kLarge = 20000;
    constexpr qint64 kFloor = 2000;
    const auto ways = askedOperations();
    ASSERT_FALSE(ways.isEmpty());
    // The tables the verbs keep are made on their first call too.
    for (const auto &way : askedVerbs() + ways)
        way.second();
    addOthersHistory(kSmall);
    const auto small = stepsOfEveryRead(ways, false);
    addOthersHistory(kLarge - kSmall);
    const auto large = stepsOfEveryRead(ways, true);
    ASSERT_EQ(small.size(), large.size());
    for (const auto &[way, steps] : large) {
        const qint64 before = small.at(way);
        EXPECT_TRUE(steps <= kFloor || steps <= before * 3 / 2)
            << way.toStdString() << ": " << before << " steps beside " << kSmall << " bookings of others, " << steps << " beside "
            << kLarge;
    }
}
