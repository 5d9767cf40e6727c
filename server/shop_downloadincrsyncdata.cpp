// shop_downloadincrsyncdata: the card data the shop mirrors, out of the
// member tables and the card ledger: everything (full), everything again as
// changes (incremental: the stand-in keeps no change log), the tables of a
// table set, or the accounts named in an account set. The stamp a reply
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

#include <QSet>
#include <QSqlQuery>
#include <QXmlStreamWriter>

#include <malloc.h>

#include <memory>
#include <mutex>

namespace quellix {
namespace {
namespace file_shop_downloadincrsyncdata {

using D = MemberServiceData;
using Ids = MirrorAccountIds;

struct SyncTable
{
    int number;
    const char *name;
    const char *sql;
};

const QString kMoneyBase = QString::number(Ids::MoneyBase);
const QString kPointsBase = QString::number(Ids::PointsBase);
const QString kCreditBase = QString::number(Ids::CreditBase);

// The account rows of the mirror: a card's money account (type 4 on a
// package card, else 1), its points (3), a member's credit account (5) and
// every ledger account row (10 + its category).
QString accountRowsSql(const QString &chainCards, const QString &chainMembers)
{
    return QStringLiteral(
               "SELECT %1+c.ID AS intID, c.ID AS intCardID, iif(ifnull(t.SaleType,1)=3, 4, 1) AS intType,"
               " c.AccountSurplus AS decMoneySurplus, c.FundSurplus AS decFundSurplus, c.TimeSurplus AS intTimeSurplus,"
               " 0 AS decTimeSurplus FROM SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ID %4"
               " UNION ALL SELECT %2+c.ID, c.ID, 3, c.Cent, 0, 0, 0 FROM SvrCards c WHERE c.ID %4"
               " UNION ALL SELECT %3+a.MemberID, 0, 5, a.AccountSurplus, 0, 0, 0 FROM SvrCreditAccounts a"
               " WHERE a.MemberID %5"
               " UNION ALL SELECT a.ID, a.CardID, 10+a.AccountCate, a.MoneySurplus, a.FundSurplus, 0, a.TimeSurplus"
               " FROM SvrCardAccounts a WHERE a.CardID %4")
        .arg(kMoneyBase, kPointsBase, kCreditBase, chainCards, chainMembers);
}

QList<SyncTable> syncTables()
{
    // The caller's chain: its shops are the request's (ChainScope::enter).
    const QString shops = ChainScope::callerShopsSql();
    static const QString chainCards = QStringLiteral(" IN (SELECT ID FROM SvrCards WHERE ShopID%1)").arg(shops);
    static const QString chainMembers = QStringLiteral(" IN (SELECT ID FROM SvrMembers WHERE ShopID%1)").arg(shops);
    static const QByteArray accounts = accountRowsSql(chainCards, chainMembers).toUtf8();
    static const QByteArray types =
        QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName, SaleType AS intSaleType,"
                       " TimeMoney AS decTimeMoney, TimeRate AS decTimeRate, Discount AS decDiscount, JFRate AS decJFRate,"
                       " IsStop AS intIsStop, BaseValue AS decBaseValue, IsGlobal AS intIsGlobal, LifeDays AS intLifeDays,"
                       " AccountMinimumMoney AS decAccountMinimumMoney FROM SvrCardTypes WHERE ShopID%1")
            .arg(shops)
            .toUtf8();
    static const QByteArray members =
        QStringLiteral("SELECT m.ID AS intID, m.Code AS vhrCode, m.Name AS vhrName, m.PYCode AS vhrShortCode,"
                       " m.Sex AS vhrSex, m.Birthday AS vhrBirthDay, m.IsCNBirth AS intIsCNBirth,"
                       " m.MobilePhone AS vhrMobilePhone, m.Tel AS vhrTel, m.PostCode AS vhrPostCode,"
                       " m.Address AS vhrAddress, m.SketchImage AS vhrSketchImage, m.MainImage AS vhrMainImage,"
                       " iif(a.MemberID IS NULL, NULL, %1+m.ID) AS intMemberCreditAccountID,"
                       " a.CreditLimitMoney AS decCreditLimitMoney, 0 AS intIsDel, m.CreateTime AS dtmCreateTime"
                       " FROM SvrMembers m LEFT JOIN SvrCreditAccounts a ON a.MemberID=m.ID WHERE m.ShopID%2")
            .arg(kCreditBase, shops)
            .toUtf8();
    static const QByteArray cards =
        QStringLiteral("SELECT c.ID AS intID, c.CardNO AS vhrCardNo, c.MemberID AS intMemberID,"
                       " c.CardTypeID AS intCardTypeID, t.SaleType AS intSaleType, c.State AS intStatus,"
                       " c.Password AS vhrPassword, c.SafeKey AS vhrSafeKey, t.Discount AS decDiscount, 0 AS decCredit,"
                       " t.TimeMoney AS decTimeMoney, t.TimeRate AS decTimeRate,"
                       " c.LiftTerminateTime AS dtmLiftTerminateTime, %1+c.ID AS intCentAccountID,"
                       " c.ParentCardID AS intParentCardID, c.CreateTime AS dtmCreateTime"
                       " FROM SvrCards c LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ShopID%2")
            .arg(kPointsBase, shops)
            .toUtf8();
    static const QByteArray packages =
        QStringLiteral("SELECT ID AS intID, CardID AS intCardID, PackageItemID AS intPackageItemID, Status AS intStatus,"
                       " BillCode AS vhrBillCode, CreateTime AS dtmCreateTime, LifeLimitDate AS dtmLifeLimitDate"
                       " FROM SvrCardPackages WHERE CardID%1")
            .arg(chainCards)
            .toUtf8();
    static const QByteArray extraCates =
        QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName FROM SvrExtraAccountCates"
                       " WHERE ifnull(ShopID, 0)=0 OR ShopID%1")
            .arg(shops)
            .toUtf8();
    static const QByteArray accountSet =
        QStringLiteral("SELECT ID AS intID, CardID AS intCardID, ID AS intAccountID, AccountCate AS intAccountCate,"
                       " ItemID AS intItemID, PackageID AS intPackageID FROM SvrCardAccounts WHERE CardID%1")
            .arg(chainCards)
            .toUtf8();
    return {
        {10, "Member_CardType", types.constData()},
        // The extra account categories of the chain's shops and the ones the
        // server's operator keeps for every chain (shop 0).
        {69, "Card_ExtraAccountCate", extraCates.constData()},
        {9, "Member_Info", members.constData()},
        {12, "Member_CardInfo", cards.constData()},
        {67, "Card_Package", packages.constData()},
        {15, "Member_Account", accounts.constData()},
        {41, "Card_AccountSet", accountSet.constData()},
    };
}

// Bounds the mirrors served at once. Each is written as it is read and holds
// little memory (a piece of the reply and its read connection's pages), but
// it holds a worker for as long as its reader takes and a core while it is
// read fast, and a chain's shops all downloading at once must leave the
// workers and the cores that settlements and log-ins need. Nobody waits for a place: a download that finds none is answered
// busy at once, and the shop downloads again at its next heartbeat.
class MirrorShare
{
public:
    static constexpr int MaxAtOnce = 2;

    class Place
    {
    public:
        Place() { ++running(); }
        ~Place()
        {
            std::lock_guard lock(mutex());
            // What the answers' pieces and reads left in the workers' arenas
            // goes back with the last one, so the server returns near its
            // resting size.
            if (--running() == 0)
                malloc_trim(0);
        }
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;
    };

    // A place, or nothing when MaxAtOnce mirrors are being served.
    static std::unique_ptr<Place> take()
    {
        std::lock_guard lock(mutex());
        if (running() >= MaxAtOnce)
            return nullptr;
        return std::make_unique<Place>();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static int &running()
    {
        static int n = 0;
        return n;
    }
};

// The mirror as it is read: everything that may refuse (the log-in, the
// chain's checks, the busy answer) happens when it is made; the rows are read
// from a snapshot taken then, so the download neither holds the store's lock
// nor sees a booking that came after its stamp, and its text is handed out
// in pieces as the reply goes out.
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
        m_place = MirrorShare::take();
        if (!m_place) {
            m_busy = true;
            return;
        }
        // The chain's own tables, as made for any other verb of the request.
        m_tables = syncTables();
        m_chainShops = ChainScope::callerShopsSql();
        store.ensureOnce("MirrorDownload", [](const QSqlDatabase &db) {
            CardLedger::ensureTables(db);
            // The categories' shop, before any shop defined a category.
            D::ensureColumn(db, "SvrExtraAccountCates", "ShopID INTEGER DEFAULT 0");
        });
        store.withDatabase([&](const QSqlDatabase &db) {
            // Taken under the lock, the snapshot holds every write that
            // ended before and none that comes after; the stamp it carries
            // is noted as handed out before any later change can be made.
            m_snapshot = std::make_unique<ServerStore::Snapshot>(store, ChainScope::copyCallerShops);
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
            return out(ShopSession::resultDocument(false, QStringLiteral("服务端忙，请稍后再试")));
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
        const QSqlDatabase &db = m_snapshot->db();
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
            if (!writeSet(w, db, MirrorChangeStamp::deletesSql(m_chainShops), {m_since}, handOut))
                return false;
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("UpdateTables"));
        for (const SyncTable &t : m_tables) {
            QString sql = QString::fromUtf8(t.sql);
            QVariantList values;
            if (!m_accountIds.isEmpty()) {
                if (t.number != 15)
                    continue;
                QStringList marks;
                for (qint64 id : m_accountIds) {
                    marks << QStringLiteral("?");
                    values << id;
                }
                sql = QStringLiteral("SELECT * FROM (%1) WHERE intID IN (%2)").arg(sql, marks.join(QLatin1Char(',')));
            } else if (!m_wanted.isEmpty() && !m_wanted.contains(t.number)) {
                continue;
            }
            w.writeStartElement(QLatin1String(t.name));
            if (!writeSet(w, db, sql, values, handOut))
                return false;
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        return text.isEmpty() || out(text);
    }

    // One record set: its size first (the set names it), then its rows, both
    // out of the same snapshot.
    static bool writeSet(QXmlStreamWriter &w, const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                         const std::function<bool()> &afterRecord)
    {
        QSqlQuery count = D::exec(db, QStringLiteral("SELECT count(*) FROM (%1)").arg(sql), values);
        const qint64 rows = count.next() ? count.value(0).toLongLong() : 0;
        count.finish();
        // Forward only: a query that may go back keeps every row it read.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return false;
        return D::writeRecordSet(w, q, rows, afterRecord);
    }

    // Declared first, so it goes last: the snapshot ends before the place is given back.
    std::unique_ptr<MirrorShare::Place> m_place;
    std::unique_ptr<ServerStore::Snapshot> m_snapshot;
    bool m_busy = false;
    bool m_all = false;
    QSet<int> m_wanted;
    QList<qint64> m_accountIds;
    QString m_since;
    QString m_stamp;
    QString m_chainShops;
    QList<SyncTable> m_tables;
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
