// shop_downloadincrsyncdata: the card data the shop mirrors, out of the
// member tables and the card ledger: everything (full), the rows changed
// and deleted since the shop's stamp (incremental, out of the change list
// the mirror's triggers keep), the tables of a table set, or the accounts
// named in an account set. The stamp a reply
// carries is that of the last change it holds, so the heartbeat's stamp
// tells the shop when there is more. Every table holds the rows of the
// caller's chain only, whatever the shop asks for.
#include "CardLedger.h"
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "MirrorAccountIds.h"
#include "MirrorChangeStamp.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace quellix {
namespace {
namespace file_shop_downloadincrsyncdata {

using D = MemberServiceData;
using Ids = MirrorAccountIds;

// One SELECT of a table's rows, read a page at a time in the order of its
// driving table's row number (`key`), so each page is a short read of its
// own: SELECT cols FROM `from` [AND changed] AND key>? ORDER BY key LIMIT n.
// `from` ends in a WHERE clause. An account refresh names mirror account
// ids; those in [base, limit) are this part's rows, key = id - base.
struct Part
{
    QString cols;
    QString from;
    QString key;
    // The condition that keeps only the rows changed after a stamp ('?').
    QString changed;
    qint64 base = 0;
    qint64 limit = 0;
};

struct SyncTable
{
    int number;
    const char *name;
    QList<Part> parts;
};

const QString kMoneyBase = QString::number(Ids::MoneyBase);
const QString kPointsBase = QString::number(Ids::PointsBase);
const QString kCreditBase = QString::number(Ids::CreditBase);

QString changedIn(const char *column, const char *table)
{
    return QStringLiteral("%1 IN %2").arg(QLatin1String(column), MirrorChangeStamp::changedSql(table));
}

// The account rows of the mirror: a card's money account (type 4 on a
// package card, else 1), its points (3), a member's credit account (5) and
// every ledger account row (10 + its category).
QList<Part> accountParts(const QString &shops, const QString &chainCards, const QString &chainMembers)
{
    const QString tail = QStringLiteral(" AS decMoneySurplus, %1 AS decFundSurplus, %2 AS intTimeSurplus, %3 AS decTimeSurplus");
    return {
        {kMoneyBase + QStringLiteral("+c.ID AS intID, c.ID AS intCardID, iif(ifnull(t.SaleType,1)=3, 4, 1) AS intType, c.AccountSurplus")
             + tail.arg(QStringLiteral("c.FundSurplus"), QStringLiteral("c.TimeSurplus"), QStringLiteral("0")),
         QStringLiteral("SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ShopID") + shops, QStringLiteral("c.ID"),
         changedIn("c.ID", "SvrCards"), Ids::MoneyBase, Ids::PointsBase},
        {kPointsBase + QStringLiteral("+c.ID AS intID, c.ID AS intCardID, 3 AS intType, c.Cent")
             + tail.arg(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")),
         QStringLiteral("SvrCards c WHERE c.ShopID") + shops, QStringLiteral("c.ID"), changedIn("c.ID", "SvrCards"), Ids::PointsBase,
         Ids::CreditBase},
        {kCreditBase + QStringLiteral("+a.MemberID AS intID, 0 AS intCardID, 5 AS intType, a.AccountSurplus")
             + tail.arg(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")),
         QStringLiteral("SvrCreditAccounts a WHERE a.MemberID") + chainMembers, QStringLiteral("a.MemberID"),
         changedIn("a.MemberID", "SvrCreditAccounts"), Ids::CreditBase, std::numeric_limits<qint64>::max()},
        {QStringLiteral("a.ID AS intID, a.CardID AS intCardID, 10+a.AccountCate AS intType, a.MoneySurplus")
             + tail.arg(QStringLiteral("a.FundSurplus"), QStringLiteral("0"), QStringLiteral("a.TimeSurplus")),
         QStringLiteral("SvrCardAccounts a WHERE a.CardID") + chainCards, QStringLiteral("a.ID"), changedIn("a.ID", "SvrCardAccounts"), 0,
         Ids::MoneyBase},
    };
}

const QList<SyncTable> &syncTables()
{
    // The caller's chain: its shops are the request's (ChainScope::enter).
    static const QList<SyncTable> tables = [] {
        const QString shops = ChainScope::callerShopsSql();
        const QString chainCards = QStringLiteral(" IN (SELECT ID FROM SvrCards WHERE ShopID%1)").arg(shops);
        const QString chainMembers = QStringLiteral(" IN (SELECT ID FROM SvrMembers WHERE ShopID%1)").arg(shops);
        // The changed rows only: the triggers that keep the change list also
        // name a card when its type changes and a member when its credit
        // account does, so each table asks only for its own keys.
        return QList<SyncTable>{
            {10, "Member_CardType",
             {{QStringLiteral("ID AS intID, Code AS vhrCode, Name AS vhrName, SaleType AS intSaleType,"
                              " TimeMoney AS decTimeMoney, TimeRate AS decTimeRate, Discount AS decDiscount, JFRate AS decJFRate,"
                              " IsStop AS intIsStop, BaseValue AS decBaseValue, IsGlobal AS intIsGlobal, LifeDays AS intLifeDays,"
                              " AccountMinimumMoney AS decAccountMinimumMoney"),
               QStringLiteral("SvrCardTypes WHERE ShopID") + shops, QStringLiteral("ID"), changedIn("ID", "SvrCardTypes")}}},
            // The extra account categories of the chain's shops and the ones
            // the server's operator keeps for every chain (shop 0).
            {69, "Card_ExtraAccountCate",
             {{QStringLiteral("ID AS intID, Code AS vhrCode, Name AS vhrName"),
               QStringLiteral("SvrExtraAccountCates WHERE (ifnull(ShopID, 0)=0 OR ShopID%1)").arg(shops), QStringLiteral("ID"),
               changedIn("ID", "SvrExtraAccountCates")}}},
            {9, "Member_Info",
             {{QStringLiteral("m.ID AS intID, m.Code AS vhrCode, m.Name AS vhrName, m.PYCode AS vhrShortCode,"
                              " m.Sex AS vhrSex, m.Birthday AS vhrBirthDay, m.IsCNBirth AS intIsCNBirth,"
                              " m.MobilePhone AS vhrMobilePhone, m.Tel AS vhrTel, m.PostCode AS vhrPostCode,"
                              " m.Address AS vhrAddress, m.SketchImage AS vhrSketchImage, m.MainImage AS vhrMainImage,"
                              " iif(a.MemberID IS NULL, NULL, %1+m.ID) AS intMemberCreditAccountID,"
                              " a.CreditLimitMoney AS decCreditLimitMoney, 0 AS intIsDel, m.CreateTime AS dtmCreateTime")
                   .arg(kCreditBase),
               QStringLiteral("SvrMembers m LEFT JOIN SvrCreditAccounts a ON a.MemberID=m.ID WHERE m.ShopID") + shops,
               QStringLiteral("m.ID"), changedIn("m.ID", "SvrMembers")}}},
            {12, "Member_CardInfo",
             {{QStringLiteral("c.ID AS intID, c.CardNO AS vhrCardNo, c.MemberID AS intMemberID,"
                              " c.CardTypeID AS intCardTypeID, t.SaleType AS intSaleType, c.State AS intStatus,"
                              " c.Password AS vhrPassword, c.SafeKey AS vhrSafeKey, t.Discount AS decDiscount, 0 AS decCredit,"
                              " t.TimeMoney AS decTimeMoney, t.TimeRate AS decTimeRate,"
                              " c.LiftTerminateTime AS dtmLiftTerminateTime, %1+c.ID AS intCentAccountID,"
                              " c.ParentCardID AS intParentCardID, c.CreateTime AS dtmCreateTime")
                   .arg(kPointsBase),
               QStringLiteral("SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ShopID") + shops,
               QStringLiteral("c.ID"), changedIn("c.ID", "SvrCards")}}},
            {67, "Card_Package",
             {{QStringLiteral("ID AS intID, CardID AS intCardID, PackageItemID AS intPackageItemID, Status AS intStatus,"
                              " BillCode AS vhrBillCode, CreateTime AS dtmCreateTime, LifeLimitDate AS dtmLifeLimitDate"),
               QStringLiteral("SvrCardPackages WHERE CardID") + chainCards, QStringLiteral("ID"), changedIn("ID", "SvrCardPackages")}}},
            {15, "Member_Account", accountParts(shops, chainCards, chainMembers)},
            {41, "Card_AccountSet",
             {{QStringLiteral("ID AS intID, CardID AS intCardID, ID AS intAccountID, AccountCate AS intAccountCate,"
                              " ItemID AS intItemID, PackageID AS intPackageID"),
               QStringLiteral("SvrCardAccounts WHERE CardID") + chainCards, QStringLiteral("ID"), changedIn("ID", "SvrCardAccounts")}}},
        };
    }();
    return tables;
}

// Bounds the big downloads (whole mirrors, long change lists) the server
// prepares at once. A download holds a place while it reads a page of rows
// from the store (the work of a core and of the store's file), not while
// its line takes the page: a slow or vanished reader holds a worker, never
// a place another shop waits for. The places are shared chain by chain: a
// chain holds at most PerChain of them, so one chain's morning never shuts
// out another's shops. A download that finds no place waits in turn (the
// first to ask is the first served, unless its chain holds its places);
// one that has not had its turn within TurnWaitSec is answered busy with
// the time to ask again. Small downloads (an account refresh, a short
// change list, a table set of small tables) never wait for a place.
class MirrorShare
{
public:
    static constexpr int PerChain = 2;
    static constexpr int MaxAtOnce = 6;
    static constexpr int TurnWaitSec = 5;

    class Place
    {
    public:
        explicit Place(QString chain) : m_chain(std::move(chain)) {}
        ~Place()
        {
            {
                std::lock_guard lock(mutex());
                QHash<QString, int> &running = chains();
                if (--running[m_chain] <= 0)
                    running.remove(m_chain);
                // What the pages' reads left in the workers' arenas goes
                // back with the last one, so the server returns near its
                // resting size.
                if (running.isEmpty() && queue().empty())
                    malloc_trim(0);
            }
            changed().notify_all();
        }
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;

    private:
        QString m_chain;
    };

    // A big download keeps a worker from its first page to its last byte,
    // however slowly its line takes them: were every worker a download's,
    // no settlement or log-in would be answered. So at most half the
    // workers serve big downloads, and a chain's at most a quarter of them
    // (one chain's morning leaves room for another's); a download past
    // that is answered busy at once, with the time to ask again.
    class UnderWay
    {
    public:
        explicit UnderWay(QString chain) : m_chain(std::move(chain)) {}
        ~UnderWay()
        {
            std::lock_guard lock(mutex());
            QHash<QString, int> &under = underWay();
            if (--under[m_chain] <= 0)
                under.remove(m_chain);
        }
        UnderWay(const UnderWay &) = delete;
        UnderWay &operator=(const UnderWay &) = delete;

    private:
        QString m_chain;
    };

    // Nothing when the downloads under way already keep their share of the
    // server's `workers`.
    static std::unique_ptr<UnderWay> admit(const QString &chain, int workers)
    {
        std::lock_guard lock(mutex());
        QHash<QString, int> &under = underWay();
        int total = 0;
        for (const int n : std::as_const(under))
            total += n;
        if (total >= std::max(1, workers / 2) || under.value(chain) >= std::max(1, workers / 4))
            return nullptr;
        ++under[chain];
        return std::make_unique<UnderWay>(chain);
    }

    // A place for a download of `chain`, waited for in turn for `waitMSec`
    // at most (-1: for as long as it takes); nothing when the turn did not
    // come.
    static std::unique_ptr<Place> take(const QString &chain, int waitMSec)
    {
        std::unique_lock lock(mutex());
        std::list<QString> &waiting = queue();
        const auto me = waiting.insert(waiting.end(), chain);
        // Whether this waiter may take a place now: one is free for its
        // chain and no earlier waiter could take it instead.
        const auto myTurn = [&] {
            QHash<QString, int> &running = chains();
            int total = 0;
            for (const int n : std::as_const(running))
                total += n;
            if (total >= MaxAtOnce || running.value(chain) >= PerChain)
                return false;
            for (auto it = waiting.begin(); it != me; ++it)
                if (running.value(*it) < PerChain)
                    return false;
            return true;
        };
        bool turn = false;
        if (waitMSec < 0) {
            changed().wait(lock, myTurn);
            turn = true;
        } else {
            turn = changed().wait_for(lock, std::chrono::milliseconds(waitMSec), myTurn);
        }
        waiting.erase(me);
        if (turn)
            ++chains()[chain];
        lock.unlock();
        // A waiter behind this one may now be first.
        changed().notify_all();
        return turn ? std::make_unique<Place>(chain) : nullptr;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable &changed()
    {
        static std::condition_variable c;
        return c;
    }
    // Big downloads reading a page, by chain.
    static QHash<QString, int> &chains()
    {
        static QHash<QString, int> c;
        return c;
    }
    // Big downloads from their first page to their last byte, by chain.
    static QHash<QString, int> &underWay()
    {
        static QHash<QString, int> u;
        return u;
    }
    // The downloads waiting for a place, by their chains, first first.
    static std::list<QString> &queue()
    {
        static std::list<QString> q;
        return q;
    }
};

// A change list of at most this many rows is a small download: it is read
// beside the big ones, without a place.
constexpr qint64 kSmallChangeRows = 5000;

// The mirror as it is read: everything that may refuse (the log-in, the
// chain's checks, the busy answer) happens when it is made, with the stamp
// it carries; the rows are read afterwards, a page at a time, so the
// download neither holds the store's lock nor keeps a snapshot while the
// reader takes its time, and its text is handed out in pieces as the reply
// goes out.
class MirrorStream : public ResultStream
{
public:
    MirrorStream(const SoapCall &call, const QString &args)
    {
        m_all = CardLedger::param(args, "DownloadAllData").trimmed() == QLatin1String("1");
        const QString tableSet = CardLedger::param(args, "TableSet").trimmed();
        const QString accountSet = CardLedger::param(args, "AccountSet").trimmed();
        for (const QString &n : tableSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_wanted.insert(n.trimmed().toInt());
        for (const QString &n : accountSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_accountIds << n.trimmed().toLongLong();
        m_since = CardLedger::param(args, "IncrSyncTimeStamp").trimmed();
        ServerStore &store = D::open(call);
        m_chainShops = ChainScope::callerShopsSql();
        m_store = &store;
        store.ensureOnce("MirrorDownload", [](const QSqlDatabase &db) {
            CardLedger::ensureTables(db);
            // The categories' shop, before any shop defined a category.
            D::ensureColumn(db, "SvrExtraAccountCates", "ShopID INTEGER DEFAULT 0");
        });
        // A download since a stamp the change list covers carries only the
        // rows changed after it; any other (no stamp, or one older than the
        // list) carries every row.
        // The member, card and account tables are a chain's big ones.
        static const QSet<int> kBigTables{9, 12, 15, 41, 67};
        bool small = !m_accountIds.isEmpty() || (!m_wanted.isEmpty() && !m_wanted.intersects(kBigTables));
        if (!m_all && m_accountIds.isEmpty() && m_wanted.isEmpty()) {
            store.withOwnConnection([&](const QSqlDatabase &db) {
                m_changesOnly = MirrorChangeStamp::changesKnownSince(db, m_since);
                if (m_changesOnly) {
                    small = MirrorChangeStamp::changedCount(db, m_since) <= kSmallChangeRows;
                }
                return 0;
            });
        }
        if (!small) {
            // The turn is waited for before the answer begins: a shop that
            // does not get it is told when to ask again. The place is given
            // back once the first page is read.
            m_chain = ChainScope::current();
            m_underWay = MirrorShare::admit(m_chain, call.server->workerCount());
            if (!m_underWay) {
                m_busy = true;
                return;
            }
            m_place = MirrorShare::take(m_chain, MirrorShare::TurnWaitSec * 1000);
            if (!m_place) {
                m_underWay.reset();
                m_busy = true;
                return;
            }
            m_big = true;
        }
        store.withDatabase([&](const QSqlDatabase &db) {
            // The read connection learns the caller's shops once: the pages
            // are read on it, on this worker, while the answer goes out.
            const ServerStore::Snapshot shops(store, ChainScope::copyCallerShops);
            // The stamp is noted as handed out under the lock, before any
            // later change can be made: every row changed after it carries a
            // later stamp, so a page that shows such a row early only gives
            // the shop sooner what its next download since this stamp brings.
            // An account refresh carries no stamp: it says nothing of the mirror's age.
            if (m_accountIds.isEmpty()) {
                const QString fixed = store.value(QStringLiteral("MirrorSyncTimeStamp"));
                m_stamp = fixed.isEmpty() ? MirrorChangeStamp::handOut(db) : fixed;
            }
            return 0;
        });
    }

    bool write(const std::function<bool(const QString &)> &out) override
    {
        // Once the reply has begun, a failed read can only cut it off.
        try {
            return writeMirror(out);
        } catch (const std::exception &) {
            return false;
        }
    }

private:
    bool writeMirror(const std::function<bool(const QString &)> &out)
    {
        if (m_busy)
            return out(ShopSession::resultDocument(
                false, QStringLiteral("服务端忙，请稍后再试（%1秒后）").arg(MirrorShare::TurnWaitSec * 2)));
        QString text;
        QXmlStreamWriter w(&text);
        // Pieces of about 32K characters go out as the rows are read.
        const auto handOut = [&] {
            if (text.size() < 32 * 1024)
                return true;
            const bool taken = out(text);
            text.clear();
            return taken;
        };
        w.writeStartElement(QStringLiteral("Result"));
        w.writeAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
        w.writeAttribute(QStringLiteral("Cause"), QString());
        w.writeAttribute(QStringLiteral("AllData"), m_all && m_accountIds.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("SpecifyTables"), m_wanted.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        if (m_accountIds.isEmpty())
            w.writeAttribute(QStringLiteral("IncrSyncTimeStamp"), m_stamp);
        w.writeStartElement(QStringLiteral("SyncData"));
        // A change list since the shop's stamp names the rows deleted since.
        if (!m_all && m_accountIds.isEmpty() && m_wanted.isEmpty()) {
            w.writeStartElement(QStringLiteral("DeleteRecords"));
            const Part deletes{QStringLiteral("ID AS intID, TableNo AS intType, KeyID AS intKeyID"),
                               MirrorChangeStamp::deletesFromSql(m_chainShops), QStringLiteral("ID"), QString()};
            if (!writeSet(w, {deletes}, false, handOut))
                return false;
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("UpdateTables"));
        for (const SyncTable &t : syncTables()) {
            if (!m_accountIds.isEmpty() ? t.number != 15 : !m_wanted.isEmpty() && !m_wanted.contains(t.number))
                continue;
            w.writeStartElement(QLatin1String(t.name));
            if (!writeSet(w, t.parts, m_changesOnly, handOut))
                return false;
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        // The pages the reads cached go back: a worker keeps its connection.
        m_store->withSnapshot([](const QSqlDatabase &) { return 0; });
        return text.isEmpty() || out(text);
    }

    // A part's condition beyond its own: the changed rows only, the
    // accounts of a refresh. Its text and the values it binds, in order.
    std::pair<QString, QVariantList> conditions(const Part &part, bool changesOnly) const
    {
        QString where = part.from;
        QVariantList values(part.from.count(QLatin1Char('?')), m_since);
        if (changesOnly) {
            where += QStringLiteral(" AND ") + part.changed;
            values += QVariantList(part.changed.count(QLatin1Char('?')), m_since);
        }
        if (!m_accountIds.isEmpty()) {
            QStringList marks;
            for (qint64 id : m_accountIds)
                if (id >= part.base && id < part.limit) {
                    marks << QStringLiteral("?");
                    values << id - part.base;
                }
            where += marks.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND %1 IN (%2)").arg(part.key, marks.join(QLatin1Char(',')));
        }
        return {where, values};
    }

    // One record set: its size first (the set names it), then its rows a
    // page at a time. Each page is read whole in a short read of its own and
    // the read ended before the page is handed to the reader, so a slow
    // reader holds no snapshot and the store's log can start over behind
    // it. The size is counted as the set begins; rows made or removed while
    // the set is read may make it differ from the rows that follow.
    bool writeSet(QXmlStreamWriter &w, const QList<Part> &parts, bool changesOnly, const std::function<bool()> &afterRecord)
    {
        constexpr int kPageRows = 4000;
        holdPlace();
        const qint64 count = m_store->withSnapshotPage([&](const QSqlDatabase &db) {
            qint64 n = 0;
            for (const Part &part : parts) {
                const auto [where, values] = conditions(part, changesOnly);
                QSqlQuery q = D::exec(db, QStringLiteral("SELECT count(*) FROM ") + where, values);
                n += q.next() ? q.value(0).toLongLong() : 0;
            }
            return n;
        });
        bool headWritten = false;
        for (const Part &part : parts) {
            const auto [where, partValues] = conditions(part, changesOnly);
            // A name of its own for the page reader below to take.
            const QVariantList &values = partValues;
            const QString sql = QStringLiteral("SELECT %1, %2 AS pageKey FROM %3 AND %2>? ORDER BY %2 LIMIT %4")
                                    .arg(part.cols, part.key, where)
                                    .arg(kPageRows);
            qint64 after = std::numeric_limits<qint64>::min();
            for (;;) {
                QStringList rows;
                holdPlace();
                m_store->withSnapshotPage([&](const QSqlDatabase &db) {
                    QVariantList bound = values;
                    bound << after;
                    // Forward only: a query that may go back keeps every row it read.
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    q.prepare(sql);
                    for (const QVariant &v : std::as_const(bound))
                        q.addBindValue(v);
                    if (!ServerStore::run(q))
                        throw std::runtime_error(q.lastError().text().toStdString());
                    const QSqlRecord shape = q.record();
                    const int fields = int(shape.count()) - 1;
                    if (!headWritten) {
                        D::writeRecordSetHead(w, shape, fields, count);
                        headWritten = true;
                    }
                    while (q.next()) {
                        rows << D::recordCells(q, fields);
                        after = q.value(fields).toLongLong();
                    }
                    return 0;
                });
                // The page is read: the line takes it without a place.
                m_place.reset();
                for (const QString &cells : std::as_const(rows)) {
                    w.writeTextElement(QStringLiteral("Record"), cells);
                    if (!afterRecord())
                        return false;
                }
                if (rows.size() < kPageRows)
                    break;
            }
        }
        w.writeEndElement();
        w.writeEndElement();
        return true;
    }

    // A big download holds a place while it reads a page, waiting in turn
    // for one (its answer has begun: it no longer can be told busy).
    void holdPlace()
    {
        if (m_big && !m_place)
            m_place = MirrorShare::take(m_chain, -1);
    }

    std::unique_ptr<MirrorShare::UnderWay> m_underWay;
    std::unique_ptr<MirrorShare::Place> m_place;
    QString m_chain;
    bool m_big = false;
    const ServerStore *m_store = nullptr;
    bool m_busy = false;
    bool m_all = false;
    bool m_changesOnly = false;
    QSet<int> m_wanted;
    QList<qint64> m_accountIds;
    QString m_since;
    QString m_stamp;
    QString m_chainShops;
};

std::shared_ptr<ResultStream> downloadIncrSyncData(const SoapCall &call, const QString &args)
{
    return std::make_shared<MirrorStream>(call, args);
}

const CommonVerbRegistry::Registration registration("shop_downloadincrsyncdata",
                                                    CommonVerbRegistry::StreamHandler(downloadIncrSyncData));

} // namespace file_shop_downloadincrsyncdata
} // namespace
} // namespace quellix
