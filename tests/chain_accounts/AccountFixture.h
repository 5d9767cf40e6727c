/*
 * Lets card-account tests follow a call from the client to the server's ledger and back. SetUp
 * copies the template shop database, opens it, builds the DAO on it, then the server module, and
 * last the account manager on top; TearDown releases them in reverse. A test seeds ledger rows
 * with direct SQL on the server's store, calls mgr, then compares balances read from that store or
 * the argument strings the server received. The clock, run parameters, upload queue and mirror are
 * fakes that a test can set or inspect.
 */
#pragma once

#include "CallFixture.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "server/ChainScope.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IDaoCommon.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "tests/remote/ServerRows.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quellix::test {

// The common services with a pinned clock and run parameters.
class AccountCommon : public IDaoCommon
{
public:
    QDateTime GetNow() override { return now; }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 7; }
    int GetCurrentStationID() override { return 3; }
    QString GetRunParam(const QString &name, const QString &defaultValue) override
    {
        // The asked name is trimmed and lower-cased but the stored keys are not, so a test must
        // insert its keys in lower case. A key with a capital letter would never be found and the
        // caller would get its default.
        return runParams.value(name.trimmed().toLower(), defaultValue);
    }
    const MemTable &PayModeExtra() override { return payModes; }
    void LogText(const QString &text) override { logged << text; }

    QDateTime now{QDate(2026, 12, 14), QTime(10, 0, 0)};
    QHash<QString, QString> runParams;
    MemTable payModes;
    QStringList logged;
};

// Sends nothing and keeps one string per call, the tag followed by the key id: tag "A" with key 5
// is kept as "A5". The other arguments are dropped, so a test cannot check them here.
class NullUploadQueue : public IUploadQueue
{
public:
    void Enqueue(const QString &tag, const QString &, int keyId, int, bool) override { entries << tag + QString::number(keyId); }
    QStringList entries;
};

// A mirror whose download of the categories is counted.
class CountingMirror : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int tableSetId) override
    {
        // The set id is stored before the counter goes up, so a thread that sees the new count
        // also sees the set it belongs to. No table is filled; rows a test expects must be
        // inserted by the test.
        lastSet = tableSetId;
        ++downloads;
    }
    std::atomic<int> downloads{0};
    std::atomic<int> lastSet{0};
};

// The card-account client of shop 12 over a logged-in stand-in server (whose
// card ledger the test fills) and a shop database made by the upgrade script.
class AccountTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once with the later pointers still null. GoogleTest then
        // skips the test body but still runs TearDown, where resetting a null pointer does
        // nothing.
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(s_template->copyTo(m_file));
        m_db = std::make_unique<DbConnection>(DbSettings{m_file, 200}, QString());
        m_db->open();
        m_dao = std::make_unique<Tdm_DAO>(*m_db, m_common, m_uploads);
        m_remote = std::make_unique<CallModule>();
        mgr = std::make_unique<Tdm_AccountMgr>(*m_remote->svr, *m_dao, m_mirror);
        // The rows below go straight into the server's file under shop 12:
        // the number is the shop's chain's, as its own verbs would claim it.
        ASSERT_TRUE(ChainScope::assignShop(server().store(), 12, QStringLiteral("shop1")));
        // The ledger's tables are made by the first card-account verb.
        try {
            // Card 0 is not a card any test has seeded, so the answer or the refusal is of no
            // interest and an Exception is swallowed. Without this call the first INSERT of a test
            // would find no ledger tables.
            mgr->CanBackCard(0);
        } catch (const Exception &) {
        }
    }
    void TearDown() override
    {
        // Each object goes before the ones it was built from. The connection is closed before
        // m_dir removes the folder with the database file.
        mgr.reset();
        m_remote.reset();
        m_dao.reset();
        m_db.reset();
    }

    StandInServer &server() { return *m_remote->main.server; }

    // One statement on the server's file: its last insert id, or the first
    // value of its first row.
    QSqlQuery svrQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
    {
        // Values are bound by position. A failing statement marks the test as failed but does not
        // stop it; the callers then return 0 or an invalid QVariant. The query belongs to the
        // connection it was given, so use it up inside the withDatabase callback.
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q;
    }
    qint64 svrExec(const QString &sql, const QVariantList &values = {})
    {
        return server().store().withDatabase([&](const QSqlDatabase &db) {
            // The id is read before keySeededCards runs, because SQLite keeps the last insert id
            // per connection and a further insert would replace it. After an UPDATE the returned
            // number means nothing.
            const qint64 id = svrQuery(db, sql, values).lastInsertId().toLongLong();
            keySeededCards(db, sql);
            return id;
        });
    }
    QVariant svrScalar(const QString &sql, const QVariantList &values = {})
    {
        return server().store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q = svrQuery(db, sql, values);
            // With no matching row the result is an invalid QVariant, which the balance readers
            // below turn into 0. A wrong id therefore reads like an empty balance.
            return q.next() ? q.value(0) : QVariant();
        });
    }

    qint64 cardType(int saleType, double jfRate = 0, const QVariant &canFundAgain = 1)
    {
        // A braced list is evaluated from left to right, so the counter is raised before the name
        // uses it: the first type is T1 with the name 通卡1. In a plain argument list that order
        // would not be guaranteed.
        return svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, JFRate, CanFundAgain)"
                                      " VALUES (12, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("T%1").arg(++m_types), QStringLiteral("通卡%1").arg(m_types), saleType, jfRate,
                        canFundAgain});
    }
    qint64 member(const QString &name, double creditSurplus = 0, double creditLimit = 0)
    {
        // The credit account is written in every case, even with zeros, and needs the id of the
        // member just inserted. A negative surplus is credit already used: -30 with a limit of 500
        // leaves 470.
        const qint64 id = svrExec(QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name) VALUES (12, ?, ?)"),
                                  {QStringLiteral("M%1").arg(++m_members), name});
        svrExec(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName, AccountSurplus,"
                               " CreditLimitMoney) VALUES (?, ?, ?, ?, ?)"),
                {id, QStringLiteral("M%1").arg(m_members), name, creditSurplus, creditLimit});
        return id;
    }
    qint64 card(qint64 typeId, qint64 memberId, double money, double fund, double cent = 0)
    {
        // The fund amount is a part of the money, not an addition to it: 100 and 60 mean 60 paid
        // in and 40 presented. A memberId of 0 makes a card without a member.
        return svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, AccountSurplus,"
                                      " FundSurplus, Cent) VALUES (12, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("C%1").arg(++m_cards), memberId, typeId, money, fund, cent});
    }
    qint64 account(qint64 cardId, int cate, qint64 itemId, qint64 packageId, double money, double fund, double times,
                   qint64 aCateId = 0)
    {
        // The counter is padded to 15 digits, so the first GUID is G000000000000001 and no two
        // seeded accounts of a test share one.
        return svrExec(QStringLiteral("INSERT INTO SvrCardAccounts (CardID, AccountCate, ItemID, PackageID, ACateID, GUID,"
                                      " MoneySurplus, FundSurplus, TimeSurplus, CreateTime) VALUES (?,?,?,?,?,?,?,?,?,"
                                      " '2026-12-01 09:00:00')"),
                       {cardId, cate, itemId, packageId, aCateId, QStringLiteral("G%1").arg(++m_accounts, 15, 10, QLatin1Char('0')),
                        money, fund, times});
    }
    // These readers go to the server's file and not through mgr, so an answer kept in the client's
    // cache cannot hide what was really booked.
    double cardMoney(qint64 cardId) { return svrScalar(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }
    double cardFund(qint64 cardId) { return svrScalar(QStringLiteral("SELECT FundSurplus FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }
    double cardCent(qint64 cardId) { return svrScalar(QStringLiteral("SELECT Cent FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }
    double accountMoney(qint64 id) { return svrScalar(QStringLiteral("SELECT MoneySurplus FROM SvrCardAccounts WHERE ID=?"), {id}).toDouble(); }
    double accountTimes(qint64 id) { return svrScalar(QStringLiteral("SELECT TimeSurplus FROM SvrCardAccounts WHERE ID=?"), {id}).toDouble(); }
    double credit(qint64 memberId)
    {
        return svrScalar(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {memberId}).toDouble();
    }
    int liveDetails() { return svrScalar(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE Cancelled=0")).toInt(); }

    // The local item `local` known on the server as `global`.
    void globalKey(int local, int global)
    {
        m_db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, ?)"),
                   {local, global});
    }
    int count(const QString &table, const QString &where = QString())
    {
        // Table and condition are pasted into the statement as text, so quotes inside them are up
        // to the test. Without a condition all rows are counted.
        return m_db->scalar(QStringLiteral("select count(*) from ") + table
                            + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }

    // The last parameter string the server received for a verb.
    QString sentArgs(const QString &verb)
    {
        QString found;
        // The loop runs to the end and so keeps the latest match, ignoring case. A verb that was
        // never sent gives an empty string; use sentCount to tell that from a call without
        // arguments.
        for (const ReceivedRequest &r : server().received(QStringLiteral("CommonRemoteCall")))
            if (r.arg(QStringLiteral("sCallName")).compare(verb, Qt::CaseInsensitive) == 0)
                found = r.arg(QStringLiteral("sArgs"));
        return found;
    }
    int sentCount(const QString &verb)
    {
        int n = 0;
        for (const ReceivedRequest &r : server().received(QStringLiteral("CommonRemoteCall")))
            if (r.arg(QStringLiteral("sCallName")).compare(verb, Qt::CaseInsensitive) == 0)
                ++n;
        return n;
    }

    static QString param(const QString &params, const char *name)
    {
        return Tvx_StrTools::GetParamValue(params, QString::fromLatin1(name));
    }
    static QString line(std::initializer_list<std::pair<const char *, QString>> values)
    {
        QString s;
        // Fields are set in the order listed, which matters because tests compare whole strings
        // and not single fields.
        for (const auto &[k, v] : values)
            Tvx_StrTools::SetParamValue(s, QString::fromLatin1(k), v);
        return s;
    }
    static QString text(const char *utf8) { return QString::fromUtf8(utf8); }
    static QString raised(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const Exception &e) {
            return e.message();
        }
        // The marker makes a missing exception differ from every expected message, even an empty
        // one. Exceptions of other types pass through and fail the test.
        return QStringLiteral("<nothing raised>");
    }

    // Declared first and so destroyed last, after whatever still uses the database file inside it.
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<DbConnection> m_db;
    AccountCommon m_common;
    NullUploadQueue m_uploads;
    std::unique_ptr<Tdm_DAO> m_dao;
    CountingMirror m_mirror;
    std::unique_ptr<CallModule> m_remote;
    std::unique_ptr<Tdm_AccountMgr> mgr;
    // GoogleTest builds a new fixture for each test, so numbering starts again and the first card
    // is C1 every time.
    int m_types = 0, m_members = 0, m_cards = 0, m_accounts = 0;
};

} // namespace quellix::test
