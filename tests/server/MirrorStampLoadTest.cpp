// The mirror's data stamp while many shops fetch what changed at each
// heartbeat beside a chain's bookings, each shop on a session of its own:
// each change still moves the stamp past what the downloads before it
// handed out, yet neither the stamp the heartbeat carries nor one a
// download hands out lies more than its bound ahead of the server's clock,
// which the shops' age checks of their mirror compare it with.
#include "ChainCaller.h"
#include "TwoChains.h"
#include "remote/SoapTransport.h"
#include "server/MirrorChangeStamp.h"
#include "server/ServerStore.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// How many seconds a stamp lies ahead of the clock now.
qint64 aheadOfClock(const QString &stamp)
{
    return QDateTime::currentDateTime().secsTo(at(stamp));
}

} // namespace

TEST(MirrorStampLoad, ManyShopsFetchingBesideBookingsKeepTheStampWithinItsBoundOfTheClock)
{
    // More pairs of a change and the downloads after it than the bound has
    // seconds for, at two seconds a pair.
    constexpr int kShops = 12;
    constexpr int kChanges = 45;
    const int bound = MirrorChangeStamp::maxAheadSeconds();
    ASSERT_GT(kChanges * 2, bound + 10);

    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    std::unique_ptr<StandInServer> server;
    ASSERT_TRUE(startTwoChains(server, o));
    Caller a{server->baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    const FirstChainRows rows(a);
    ASSERT_TRUE(rows.made()) << rows.said();

    std::mutex mutex;
    std::condition_variable fetched;
    int downloads = 0;
    // The latest stamp a download handed out.
    QString latestHanded;
    qint64 worstHanded = std::numeric_limits<qint64>::min();
    QStringList failures;
    std::atomic<bool> stop{false};
    std::vector<std::thread> shops;
    // The shops stop and are waited for however the test ends.
    struct Joined
    {
        std::atomic<bool> &stop;
        std::vector<std::thread> &threads;
        ~Joined()
        {
            stop = true;
            for (std::thread &t : threads)
                if (t.joinable())
                    t.join();
        }
    } joined{stop, shops};
    for (int i = 0; i < kShops; ++i)
        shops.emplace_back([&] {
            Caller shop{server->baseUrl()};
            shop.timeouts = SoapTimeouts{30000, 30000, 30000};
            const QString loggedIn = shop.login(QStringLiteral("chainA"), QStringLiteral("pa"));
            QString since;
            while (!stop && loggedIn.contains(QStringLiteral("Succeed=\"True\""))) {
                const QString reply = shop.verb(QStringLiteral("shop_downloadincrsyncdata"), 12,
                                                params({{QStringLiteral("IncrSyncTimeStamp"), since},
                                                        {QStringLiteral("DownloadAllData"), QStringLiteral("0")}}));
                // A shop told the server is busy (its first, whole download
                // past the chain's share) asks again.
                if (reply.contains(QStringLiteral("服务端忙")))
                    continue;
                QDomDocument doc;
                const QString handed =
                    doc.setContent(reply) ? doc.documentElement().attribute(QStringLiteral("IncrSyncTimeStamp")) : QString();
                std::lock_guard lock(mutex);
                if (handed.isEmpty()) {
                    failures << reply.left(300);
                    break;
                }
                worstHanded = std::max(worstHanded, aheadOfClock(handed));
                // The time texts sort as the times do.
                latestHanded = std::max(latestHanded, handed);
                since = handed;
                ++downloads;
                fetched.notify_all();
            }
            if (!loggedIn.contains(QStringLiteral("Succeed=\"True\""))) {
                std::lock_guard lock(mutex);
                failures << loggedIn.left(300);
                fetched.notify_all();
            }
            SoapTransport::releaseForCurrentThread();
        });

    qint64 worstCarried = std::numeric_limits<qint64>::min();
    for (int i = 0; i < kChanges; ++i) {
        // Every shop fetches between two changes, as at each heartbeat.
        QString handedBefore;
        {
            std::unique_lock lock(mutex);
            const int after = downloads + kShops;
            ASSERT_TRUE(fetched.wait_for(lock, std::chrono::seconds(60), [&] { return downloads >= after || !failures.isEmpty(); }))
                << "the shops stopped fetching";
            ASSERT_TRUE(failures.isEmpty()) << failures.first().toStdString();
            handedBefore = latestHanded;
        }
        const QString booked =
            a.verb(QStringLiteral("Card_MoneyAccountFund"), 12,
                   params({{QStringLiteral("CardID"), rows.card}, {QStringLiteral("AccountMoney"), QStringLiteral("1")},
                           {QStringLiteral("FundMoney"), QStringLiteral("1")}, {QStringLiteral("Money"), QStringLiteral("1")},
                           {QStringLiteral("BillCode"), QStringLiteral("F%1").arg(i)}}));
        ASSERT_TRUE(booked.contains(QStringLiteral("Succeed=\"True\""))) << booked.toStdString();
        const QString stamp = server->store().value(MirrorChangeStamp::stampKey());
        // The change is news to every shop that fetched before it: a shop
        // takes a stamp more than a second after its own as news.
        ASSERT_GT(at(stamp), at(handedBefore).addSecs(1)) << i << " " << stamp.toStdString() << " after " << handedBefore.toStdString();
        worstCarried = std::max(worstCarried, aheadOfClock(stamp));
    }
    stop = true;
    for (std::thread &t : shops)
        t.join();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(failures.isEmpty()) << failures.value(0).toStdString();
    EXPECT_LE(worstCarried, bound) << "the heartbeat's stamp ran " << worstCarried << " s ahead of the clock";
    EXPECT_LE(worstHanded, bound) << "a download handed out a stamp " << worstHanded << " s ahead of the clock";
}
