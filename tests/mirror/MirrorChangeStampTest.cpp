// The server's stamp of the card data the shops mirror: every change to it
// moves the stamp the heartbeat carries past the one the last download
// handed out, so the shop's incremental download runs and brings the change.
#include "MirrorFixture.h"

#include "server/MemberServiceData.h"
#include "server/MirrorAccountIds.h"
#include "server/MirrorChangeStamp.h"

#include <map>
#include <set>

using namespace quellix;
using namespace quellix::test;

namespace {

class MirrorChangeStampTest : public MirrorTest
{
protected:
    QString stamp() { return server().store().value(MirrorChangeStamp::stampKey()); }
    static QDateTime at(const QString &text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
    // What a download of the mirror hands out as its stamp.
    QString downloadStamp(bool all)
    {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), QString());
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), all ? QStringLiteral("1") : QStringLiteral("0"));
        const QDomDocument reply = m_remote->svr->CommonRemoteCallSync(QStringLiteral("shop_downloadincrsyncdata"), params, true);
        return reply.documentElement().attribute(QStringLiteral("IncrSyncTimeStamp"));
    }
    // The keys each table of an incremental download since `since` carries.
    std::map<QString, std::set<qint64>> changesSince(const QString &since)
    {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), since);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("0"));
        const QDomDocument reply = m_remote->svr->CommonRemoteCallSync(QStringLiteral("shop_downloadincrsyncdata"), params, true);
        std::map<QString, std::set<qint64>> keys;
        const QDomElement tables = reply.documentElement().firstChildElement(QStringLiteral("SyncData")).firstChildElement(QStringLiteral("UpdateTables"));
        for (QDomElement t = tables.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
            const QDomElement set = t.firstChildElement(QStringLiteral("RecordSet"));
            std::set<qint64> &ids = keys[t.tagName()];
            for (const auto &record : MemberServiceData::readRecordSet(set))
                ids.insert(record.value(QStringLiteral("intID")).toLongLong());
            EXPECT_EQ(set.attribute(QStringLiteral("Records")).toLongLong(), qint64(ids.size())) << t.tagName().toStdString();
        }
        return keys;
    }
};

} // namespace

// Each table the mirror is made of, changed in each way, moves the stamp to
// more than a second after the stamp the last download carried; a table
// the mirror does not copy leaves it.
TEST_F(MirrorChangeStampTest, EveryChangeToMirroredDataMovesTheStampPastTheLastDownload)
{
    const qint64 extra = svrExec(QStringLiteral("INSERT INTO SvrExtraAccountCates (Code, Name) VALUES ('X1', 'x')"));
    const qint64 package = svrExec(QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID, BillCode, CreateTime)"
                                                  " VALUES (?, 9, 'P1', '2026-12-14 09:00:00')"),
                                   {packageCard});
    const struct
    {
        const char *what;
        QString sql;
        QVariantList values;
        bool moves;
    } cases[] = {
        {"a new member", QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name) VALUES (12, 'M9', 'n')"), {}, true},
        {"a member renamed", QStringLiteral("UPDATE SvrMembers SET Name='m' WHERE ID=?"), {m}, true},
        {"a credit limit", QStringLiteral("UPDATE SvrCreditAccounts SET CreditLimitMoney=9 WHERE MemberID=?"), {m}, true},
        {"a new card", QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID) VALUES (12, 'N1', ?, 1)"),
         {m}, true},
        {"a card's money", QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-1 WHERE ID=?"), {moneyCard}, true},
        {"a card type", QStringLiteral("UPDATE SvrCardTypes SET Discount=0.9"), {}, true},
        {"a time item", QStringLiteral("UPDATE SvrCardAccounts SET TimeSurplus=TimeSurplus-1 WHERE ID=?"), {timeItem}, true},
        {"a package", QStringLiteral("UPDATE SvrCardPackages SET Status=1 WHERE ID=?"), {package}, true},
        {"an extra account kind", QStringLiteral("DELETE FROM SvrExtraAccountCates WHERE ID=?"), {extra}, true},
        {"a card deleted", QStringLiteral("DELETE FROM SvrCards WHERE CardNO='N1'"), {}, true},
        {"a booking's detail", QStringLiteral("INSERT INTO SvrAccountDetails (CardID, Kind, Money) VALUES (?, 1, 1)"),
         {moneyCard}, false},
        {"a server value", QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES ('x', 'y')"), {}, false},
    };
    for (const auto &c : cases) {
        const QString handed = downloadStamp(true);
        ASSERT_FALSE(handed.isEmpty()) << c.what;
        EXPECT_EQ(stamp().isEmpty() ? handed : stamp(), handed) << c.what;
        svrExec(c.sql, c.values);
        if (c.moves)
            EXPECT_GT(at(stamp()), at(handed).addSecs(1)) << c.what << " " << stamp().toStdString();
        else
            EXPECT_LE(at(stamp()), at(handed)) << c.what;
    }
}

// A download carries the stamp of the last change it holds; a stamp is never
// taken back, however the clock and the changes fall.
TEST_F(MirrorChangeStampTest, ADownloadCarriesTheLastChangesStampAndStampsOnlyGrow)
{
    svrExec(QStringLiteral("UPDATE SvrCards SET Cent=Cent+1 WHERE ID=?"), {moneyCard});
    const QString changed = stamp();
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(downloadStamp(false), changed);
    QString last = changed;
    for (int i = 0; i < 3; ++i) {
        svrExec(QStringLiteral("UPDATE SvrCards SET Cent=Cent+1 WHERE ID=?"), {moneyCard});
        EXPECT_GT(at(stamp()), at(last).addSecs(1));
        last = stamp();
        EXPECT_EQ(downloadStamp(false), last);
    }
}

// Many shops fetching what changed at each heartbeat beside the bookings:
// however closely downloads and changes follow each other, each change
// still moves the stamp more than a second past the download before it and
// reaches the download since that stamp, while the stamp never lies more
// than its bound ahead of the server's clock.
TEST_F(MirrorChangeStampTest, ManyDownloadsBesideChangesKeepTheStampWithinItsBoundOfTheClock)
{
    const int bound = MirrorChangeStamp::maxAheadSeconds();
    QString since = downloadStamp(false);
    for (int i = 0; i < 100; ++i) {
        svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-1 WHERE ID=?"), {moneyCard});
        const QString changed = stamp();
        ASSERT_GT(at(changed), at(since).addSecs(1)) << i;
        ASSERT_LE(at(changed), QDateTime::currentDateTime().addSecs(bound)) << i << " " << changed.toStdString();
        // Each shop's download since its last stamp brings the change.
        ASSERT_EQ(changesSince(since)[QStringLiteral("Member_CardInfo")], std::set<qint64>{moneyCard}) << i;
        since = downloadStamp(false);
        ASSERT_LE(at(since), QDateTime::currentDateTime().addSecs(bound)) << i;
    }
}

// The road of a card made after the morning's full download: the heartbeat's
// stamp arms the incremental download, which brings the card, its member and
// its accounts into the mirror; the next stamp, unchanged, arms nothing.
TEST_F(MirrorChangeStampTest, ACardMadeAfterTheFullDownloadReachesTheMirrorByTheHeartbeatsStamp)
{
    mirror->StartReplayMonitor(true, false);
    mirror->StartFullDownload();
    ASSERT_TRUE(waitFor([&] { return !mirror->Syncing() && !mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty(); }));
    const qint64 newMember = member(u("李四"));
    const qint64 newCard = card(cardType(1), newMember, 80, 80);
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_CardInfo where intID=?"), {newCard}).toInt(), 0);

    mirror->OnSvrDataUpdateTimeStamp(at(stamp()));
    ASSERT_TRUE(waitFor([&] { return local(QStringLiteral("select count(*) from su_member_CardInfo where intID=?"), {newCard}).toInt() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !mirror->Syncing(); }));
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DISTimeStamp")), stamp());
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_Info where intID=?"), {newMember}).toInt(), 1);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(newCard)), 80);

    const int downloads = sentCount(QStringLiteral("shop_downloadincrsyncdata"));
    mirror->OnSvrDataUpdateTimeStamp(at(stamp()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(mirror->Syncing());
    EXPECT_EQ(sentCount(QStringLiteral("shop_downloadincrsyncdata")), downloads);
}

// A row the server deletes leaves the mirror by the next incremental
// download: the change list names it.
TEST_F(MirrorChangeStampTest, ARowDeletedOnTheServerLeavesTheMirror)
{
    mirror->StartReplayMonitor(true, false);
    const qint64 gone = member(u("周八"));
    fullLoad();
    ASSERT_EQ(local(QStringLiteral("select count(*) from su_Card_AccountSet where intID=?"), {timeItem}).toInt(), 1);
    ASSERT_EQ(local(QStringLiteral("select count(*) from su_member_Info where intID=?"), {gone}).toInt(), 1);
    svrExec(QStringLiteral("DELETE FROM SvrCardAccounts WHERE ID=?"), {timeItem});
    svrExec(QStringLiteral("DELETE FROM SvrCreditAccounts WHERE MemberID=?"), {gone});
    svrExec(QStringLiteral("DELETE FROM SvrMembers WHERE ID=?"), {gone});
    mirror->OnSvrDataUpdateTimeStamp(at(stamp()));
    ASSERT_TRUE(waitFor([&] { return mirror->SysInfo(QStringLiteral("DISTimeStamp")) == stamp(); }));
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_Card_AccountSet where intID=?"), {timeItem}).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_Account where intID=?"), {timeItem}).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_Info where intID=?"), {gone}).toInt(), 0);
    // The cards still there stay.
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_CardInfo where intID in (?, ?)"), {moneyCard, packageCard}).toInt(), 2);
}

// Each change made after a shop's last download reaches it by a download of
// what changed since that download's stamp, and nothing else does: a row
// whose mirror copy shows what another table holds (a card its type's kind
// and rates, a member its credit account) comes along with that table's change.
TEST_F(MirrorChangeStampTest, AnIncrementalDownloadCarriesOnlyTheRowsChangedSinceItsStamp)
{
    using Ids = MirrorAccountIds;
    // Rows that never change below, so a whole mirror is plainly not a change list.
    for (int i = 0; i < 5; ++i)
        card(cardType(1), member(u("王五%1").arg(i)), 10, 10);
    const qint64 moneyType = svrScalar(QStringLiteral("SELECT CardTypeID FROM SvrCards WHERE ID=?"), {moneyCard}).toLongLong();
    const qint64 cardOfType = card(moneyType, m, 5, 5);
    using Keys = std::map<QString, std::set<qint64>>;
    const auto cardRows = [](std::initializer_list<qint64> cards) {
        Keys k;
        for (qint64 c : cards) {
            k[QStringLiteral("Member_CardInfo")].insert(c);
            k[QStringLiteral("Member_Account")].insert({Ids::MoneyBase + c, Ids::PointsBase + c});
        }
        return k;
    };
    const struct
    {
        const char *what;
        std::function<void()> change;
        Keys expected;
    } cases[] = {
        {"a card's money",
         [&] { svrExec(QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-1 WHERE ID=?"), {moneyCard}); },
         cardRows({moneyCard})},
        {"a member's credit limit",
         [&] { svrExec(QStringLiteral("UPDATE SvrCreditAccounts SET CreditLimitMoney=9 WHERE MemberID=?"), {m}); },
         {{QStringLiteral("Member_Info"), {m}}, {QStringLiteral("Member_Account"), {Ids::CreditBase + m}}}},
        {"a time item's count",
         [&] { svrExec(QStringLiteral("UPDATE SvrCardAccounts SET TimeSurplus=TimeSurplus-1 WHERE ID=?"), {timeItem}); },
         {{QStringLiteral("Member_Account"), {timeItem}}, {QStringLiteral("Card_AccountSet"), {timeItem}}}},
        {"a card type's discount", [&] { svrExec(QStringLiteral("UPDATE SvrCardTypes SET Discount=0.8 WHERE ID=?"), {moneyType}); },
         [&] {
             Keys k = cardRows({moneyCard, cardOfType});
             k[QStringLiteral("Member_CardType")] = {moneyType};
             return k;
         }()},
        {"a member renamed", [&] { svrExec(QStringLiteral("UPDATE SvrMembers SET Name='n' WHERE ID=?"), {m}); },
         {{QStringLiteral("Member_Info"), {m}}}},
        {"nothing", [] {}, {}},
    };
    for (const auto &c : cases) {
        const QString since = downloadStamp(true);
        c.change();
        Keys got = changesSince(since);
        std::erase_if(got, [](const auto &table) { return table.second.empty(); });
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Without a stamp the download is the whole mirror.
    EXPECT_EQ(changesSince(QString())[QStringLiteral("Member_CardInfo")].size(), 8u);
}
