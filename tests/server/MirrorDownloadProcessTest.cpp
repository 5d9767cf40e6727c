// A chain's whole mirror downloaded from quellix-server in a process of its
// own, by a shop that reads the answer slowly (a till on a poor line: it
// reads nothing until the test lets it), while another chain's shop logs in
// and books on its card. The download reads page by page and holds nothing
// while its reader waits: the log-ins and bookings go on within their time,
// the store's log stays bounded, and the mirror that finally arrives is
// whole; what changed while it came is in the next download since its stamp.
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapEnvelope.h"
#include "remote/SoapTransport.h"
#include "server/MemberServiceData.h"

#include <QDomDocument>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

// Cards of the downloading chain: an answer of about 9 MB, over twice what
// the sockets between the server and the slow reader hold (a sender's
// buffer grows to 4 MB at most on a common system), so the download is
// still being written while it is held; and no more, so the answer is made
// and read well within the test's time on a loaded two-core machine.
constexpr int kCards = 25000;
// What a till waits for a log-in or a booking before it calls the server
// unreachable, and far more than either takes on an idle server.
constexpr qint64 kWithinMSec = 2000;

// The body of an HTTP answer sent in chunks, put together; empty while the
// last chunk has not come.
QByteArray dechunked(const QByteArray &body)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = body.indexOf("\r\n", at);
        if (end < 0)
            return {};
        bool ok = false;
        const qsizetype size = body.mid(at, end - at).trimmed().toLongLong(&ok, 16);
        if (!ok || body.size() < end + 2 + size + 2)
            return {};
        if (size == 0)
            return out;
        out += body.mid(end + 2, size);
        at = end + 2 + size + 2;
    }
}

// A shop's full mirror download on a socket of its own, read only when asked.
class SlowDownload
{
public:
    SlowDownload(const Caller &shop, int shopId,
                 const QList<QPair<QString, QString>> &args = {{QStringLiteral("DownloadAllData"), QStringLiteral("1")}})
    {
        const QString url = shop.base + QStringLiteral("/WSBasic.asmx");
        QStringList cookies;
        for (const QNetworkCookie &c : shop.cookies->cookiesFor(QUrl(url)))
            cookies << QString::fromLatin1(c.toRawForm(QNetworkCookie::NameAndValueOnly));
        const QString ns = QStringLiteral("http://tempuri.org/");
        const QByteArray body = SoapEnvelope::request(
            ns, QStringLiteral("CommonRemoteCall"),
            {SoapArg::integer(QStringLiteral("nShopID"), shopId),
             SoapArg::text(QStringLiteral("sCallName"), QStringLiteral("shop_downloadincrsyncdata")),
             SoapArg::text(QStringLiteral("sArgs"), params(args))});
        // A small window: the server's writes wait on this reader soon.
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
        m_socket.setReadBufferSize(16 * 1024);
        m_socket.connectToHost(QUrl(url).host(), quint16(QUrl(url).port()));
        m_connected = m_socket.waitForConnected(10000);
        const QByteArray request = "POST /WSBasic.asmx HTTP/1.1\r\nHost: " + QUrl(url).host().toLatin1()
                                   + "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
                                   + SoapEnvelope::soapAction(ns, QStringLiteral("CommonRemoteCall")).toUtf8()
                                   + "\"\r\nCookie: " + cookies.join(QStringLiteral("; ")).toLatin1()
                                   + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
                                   + "\r\n\r\n" + body;
        m_socket.write(request);
        m_connected = m_connected && m_socket.waitForBytesWritten(10000);
    }
    bool sent() const { return m_connected; }
    // Whether the whole answer has come, taking in only what already arrived.
    bool whole()
    {
        m_socket.waitForReadyRead(0);
        m_read += m_socket.readAll();
        return ended();
    }
    // Whether the answer has begun to come (its headers at least).
    bool begun()
    {
        m_socket.waitForReadyRead(0);
        m_read += m_socket.readAll();
        return m_read.contains("\r\n\r\n");
    }
    // Reads for `msec` at most `bytesPerSec`, as a shop's poor line takes
    // an answer; false when the connection ended meanwhile.
    bool readAtPace(qint64 bytesPerSec, int msec)
    {
        QElapsedTimer clock;
        clock.start();
        const qsizetype start = m_read.size();
        while (clock.elapsed() < msec && !ended()) {
            const qint64 allowed = start + bytesPerSec * clock.elapsed() / 1000 - m_read.size();
            if (allowed > 0 && (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(50)))
                m_read += m_socket.read(allowed);
            else
                QThread::msleep(20);
        }
        return m_socket.state() != QAbstractSocket::UnconnectedState;
    }
    // Goes away in the middle of the answer, as a shop that is switched off.
    void drop() { m_socket.abort(); }
    // Reads the rest; the answer's result document (null when it never came whole).
    QString readRest(int msec)
    {
        m_socket.setReadBufferSize(0);
        QElapsedTimer clock;
        clock.start();
        while (!ended() && clock.elapsed() < msec) {
            m_socket.waitForReadyRead(200);
            m_read += m_socket.readAll();
            if (m_socket.state() == QAbstractSocket::UnconnectedState && m_socket.bytesAvailable() == 0)
                break;
        }
        return result();
    }

private:
    // The answer asked the connection to close after it: it ended when the
    // server closed it, or with the last chunk.
    bool ended() const
    {
        return m_read.endsWith("\r\n0\r\n\r\n") || m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    QString result() const
    {
        const qsizetype head = m_read.indexOf("\r\n\r\n");
        if (head < 0)
            return {};
        const QByteArray headers = m_read.left(head).toLower();
        const QByteArray rest = m_read.mid(head + 4);
        QByteArray body = rest;
        if (headers.contains("transfer-encoding: chunked"))
            body = dechunked(rest);
        else if (const qsizetype at = headers.indexOf("content-length:"); at >= 0) {
            const qsizetype size = headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (rest.size() < size)
                return {};
        }
        if (body.isEmpty())
            return {};
        try {
            return SoapEnvelope::parse(body, QStringLiteral("CommonRemoteCall")).result;
        } catch (const std::exception &) {
            return {};
        }
    }

    QTcpSocket m_socket;
    QByteArray m_read;
    bool m_connected = false;
};

// The rows of one table of a mirror answer, each as its cells by field name.
QList<QHash<QString, QString>> mirrorRows(const QDomDocument &doc, const QString &table)
{
    const QDomElement set = doc.documentElement()
                                .firstChildElement(QStringLiteral("SyncData"))
                                .firstChildElement(QStringLiteral("UpdateTables"))
                                .firstChildElement(table)
                                .firstChildElement(QStringLiteral("RecordSet"));
    return MemberServiceData::readRecordSet(set);
}

// Two chains on a server's data folder, A (shop 12, web account chainA)
// grown to `cards` cards besides its first, B (shop 34) with one card: the
// numbers of A's first card and B's card.
void twoChains(const QString &data, int cards, QString &cardA, QString &cardB)
{
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 34));
    }
    {
        ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        Caller a{server.baseUrl()}, b{server.baseUrl()};
        ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
        ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));
        const FirstChainRows rows(a);
        ASSERT_TRUE(rows.made()) << rows.said();
        cardA = rows.card;
        cardB = b.addCard({{QStringLiteral("ShopID"), QStringLiteral("34")}, {QStringLiteral("CardNO"), QStringLiteral("B-0001")}},
                          QStringLiteral("900"));
        ASSERT_GT(cardB.toInt(), 0) << cardB.toStdString();
        SoapTransport::releaseForCurrentThread();
        ASSERT_TRUE(server.stop());
    }
    // The first chain grows to a chain's size: its card copied in the very
    // form the server wrote it, under new numbers.
    ServerStore(data).withDatabase([&](const QSqlDatabase &db) {
        QStringList columns;
        for (QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT name FROM pragma_table_info('SvrCards')")); q.next();)
            if (const QString c = q.value(0).toString(); c != QLatin1String("ID") && c != QLatin1String("CardNO")
                && c != QLatin1String("CardKey"))
                columns << c;
        MemberServiceData::exec(db, QStringLiteral("BEGIN"));
        MemberServiceData::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
                                                   " INSERT INTO SvrCards (CardNO, %2) SELECT 'A-C' || i, %2 FROM n, SvrCards WHERE ID=?")
                                        .arg(cards)
                                        .arg(columns.join(QStringLiteral(", "))),
                                {cardA});
        MemberServiceData::exec(db, QStringLiteral("COMMIT"));
        return 0;
    });
}

} // namespace

TEST(MirrorDownloadProcess, LogInsAndBookingsGoOnWithinTheirTimeWhileAShopReadsItsMirrorSlowly)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    QString cardA, cardB;
    ASSERT_NO_FATAL_FAILURE(twoChains(data, kCards, cardA, cardB));

    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));

    SlowDownload download(a, 12);
    ASSERT_TRUE(download.sent());
    // Chain B's till, at work while chain A's mirror is on its way: each
    // log-in and booking within a till's patience.
    QStringList late;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QString login = b.login(QStringLiteral("chainB"), QStringLiteral("pb"));
        const qint64 loginMSec = clock.restart();
        EXPECT_TRUE(login.contains(QStringLiteral("Succeed=\"True\""))) << login.toStdString();
        const QString booked = b.call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountWithdrawal"),
                                      {SoapArg::integer(QStringLiteral("id"), cardB.toInt()),
                                       SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("10")),
                                       SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("B-%1").arg(round))});
        const qint64 bookMSec = clock.elapsed();
        EXPECT_FALSE(booked.startsWith(QStringLiteral("fault"))) << booked.toStdString();
        if (loginMSec > kWithinMSec || bookMSec > kWithinMSec)
            late << QStringLiteral("round %1: log-in %2 ms, booking %3 ms").arg(round).arg(loginMSec).arg(bookMSec);
    }
    EXPECT_TRUE(late.isEmpty()) << late.join(QStringLiteral("; ")).toStdString();
    // Chain A's own booking, made while its download is held, stays out of
    // the mirror that download carries.
    const QString bookedA = a.call(QStringLiteral("WSMemberCard"), QStringLiteral("Member_AccountWithdrawal"),
                                   {SoapArg::integer(QStringLiteral("id"), cardA.toInt()),
                                    SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("50")),
                                    SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("A-1"))});
    EXPECT_FALSE(bookedA.startsWith(QStringLiteral("fault"))) << bookedA.toStdString();
    EXPECT_FALSE(download.whole()) << "the download was not held: the test proves nothing";

    const QString result = download.readRest(60000);
    ASSERT_FALSE(result.isEmpty()) << "the mirror never came whole";
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(result));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("True"));
    const auto cards = mirrorRows(doc, QStringLiteral("Member_CardInfo"));
    EXPECT_EQ(cards.size(), kCards + 1);
    const auto moneyOf = [&](const QDomDocument &d) {
        QString money;
        for (const auto &row : mirrorRows(d, QStringLiteral("Member_Account")))
            if (row.value(QStringLiteral("intCardID")) == cardA && row.value(QStringLiteral("intType")) == QLatin1String("1"))
                money = row.value(QStringLiteral("decMoneySurplus"));
        return money;
    };
    // The booking made while the download came may be in it or not; the
    // download's stamp comes before it either way, so the shop's next
    // download since that stamp brings it.
    EXPECT_TRUE(moneyOf(doc) == QLatin1String("500") || moneyOf(doc) == QLatin1String("450")) << moneyOf(doc).toStdString();
    const QString changes = a.verb(QStringLiteral("shop_downloadincrsyncdata"), 12,
                                   params({{QStringLiteral("IncrSyncTimeStamp"), doc.documentElement().attribute(QStringLiteral("IncrSyncTimeStamp"))},
                                           {QStringLiteral("DownloadAllData"), QStringLiteral("0")}}));
    QDomDocument changed;
    ASSERT_TRUE(changed.setContent(changes)) << changes.left(300).toStdString();
    EXPECT_EQ(moneyOf(changed), QStringLiteral("450"));
    EXPECT_LT(mirrorRows(changed, QStringLiteral("Member_CardInfo")).size(), 10);
    // The booking stands on the server all the same.
    const QString after = a.verb(QStringLiteral("Card_GetMoneyAccountInfo"), 12, params({{QStringLiteral("CardID"), cardA}}));
    EXPECT_TRUE(after.contains(QStringLiteral("450"))) << after.toStdString();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// A shop on a poor line: it takes its mirror at 20 KB/s and its line drops
// out for seven seconds, yet the mirror comes whole and nothing is logged
// as cut; a shop switched off in the middle of its download is logged as
// cut off.
TEST(MirrorDownloadProcess, AShopOnAPoorLineGetsItsWholeMirrorAndACutOneIsLogged)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    QString cardA, cardB;
    ASSERT_NO_FATAL_FAILURE(twoChains(data, kCards, cardA, cardB));
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));

    SlowDownload download(a, 12);
    ASSERT_TRUE(download.sent());
    EXPECT_TRUE(download.readAtPace(20 * 1024, 2000));
    // The line's drop-out is what is tested: the reader takes nothing for
    // longer than a server may think it gone.
    QThread::sleep(7);
    EXPECT_FALSE(download.whole()) << "the download was not held: the test proves nothing";
    EXPECT_TRUE(download.readAtPace(20 * 1024, 2000));
    const QString result = download.readRest(60000);
    ASSERT_FALSE(result.isEmpty()) << "the mirror never came whole";
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(result));
    EXPECT_EQ(mirrorRows(doc, QStringLiteral("Member_CardInfo")).size(), kCards + 1);
    EXPECT_FALSE(server.said().contains("answer cut off"));

    SlowDownload gone(a, 12);
    ASSERT_TRUE(gone.sent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.begun(); }, 30000));
    gone.drop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.said().contains("answer cut off"); }, 30000)) << server.said().right(2000).toStdString();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// A download holds a place while the server reads its pages, not while its
// line takes them: two shops of a chain that stopped reading in the middle
// of their whole mirror (as a shop whose line went silent) and one reading
// at a poor line's pace leave the places to the shops that ask after them.
// A third whole download of the same chain, another chain's and a refresh
// of two accounts after a refused replay (small) are all answered.
TEST(MirrorDownloadProcess, SilentAndSlowReadersLeaveThePlacesToTheShopsThatAskAfterThem)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    QString cardA, cardB;
    ASSERT_NO_FATAL_FAILURE(twoChains(data, kCards, cardA, cardB));
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));

    SlowDownload first(a, 12), second(a, 12);
    ASSERT_TRUE(first.sent() && second.sent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.begun() && second.begun(); }, 30000));
    const QString whole = params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}});
    const QString third = a.verb(QStringLiteral("shop_downloadincrsyncdata"), 12, whole);
    EXPECT_TRUE(third.contains(QStringLiteral("Succeed=\"True\""))) << third.left(300).toStdString();
    EXPECT_FALSE(third.contains(QStringLiteral("服务端忙"))) << third.left(300).toStdString();
    // A reader at a poor line's pace beside the silent ones: the next shop
    // of the chain is answered while it reads.
    SlowDownload slow(a, 12);
    ASSERT_TRUE(slow.sent());
    EXPECT_TRUE(slow.readAtPace(20 * 1024, 1000));
    const QString fourth = a.verb(QStringLiteral("shop_downloadincrsyncdata"), 12, whole);
    EXPECT_TRUE(fourth.contains(QStringLiteral("Succeed=\"True\""))) << fourth.left(300).toStdString();
    EXPECT_FALSE(slow.whole()) << "the slow download was not held: the test proves nothing";

    const QString other = b.verb(QStringLiteral("shop_downloadincrsyncdata"), 34, whole);
    EXPECT_TRUE(other.contains(QStringLiteral("Succeed=\"True\""))) << other.left(300).toStdString();
    EXPECT_TRUE(other.contains(QStringLiteral("B-0001"))) << other.left(300).toStdString();

    const QString accounts = QStringLiteral("%1,%2").arg(1000000000 + cardA.toLongLong()).arg(1200000000 + cardA.toLongLong());
    const QString refresh = a.verb(QStringLiteral("shop_downloadincrsyncdata"), 12,
                                   params({{QStringLiteral("DownloadAllData"), QStringLiteral("0")},
                                           {QStringLiteral("AccountSet"), accounts}}));
    EXPECT_TRUE(refresh.contains(QStringLiteral("Succeed=\"True\""))) << refresh.left(300).toStdString();
    EXPECT_TRUE(refresh.contains(QStringLiteral("Records=\"2\""))) << refresh.left(600).toStdString();

    EXPECT_FALSE(first.whole()) << "the downloads were not held: the test proves nothing";
    EXPECT_FALSE(first.readRest(60000).isEmpty());
    EXPECT_FALSE(second.readRest(60000).isEmpty());
    EXPECT_FALSE(slow.readRest(60000).isEmpty());
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// More shops than the server has workers ask for their whole mirror and
// then take nothing (tills switched off in the middle of the morning's
// download): past its share of the workers a chain's download is answered
// busy at once, so the workers left answer a log-in, a booking and the
// other chain's download within a till's patience.
TEST(MirrorDownloadProcess, DownloadsThatTakeNothingLeaveWorkersForLogInsAndBookings)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    QString cardA, cardB;
    ASSERT_NO_FATAL_FAILURE(twoChains(data, kCards, cardA, cardB));
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));

    // The server's 32 workers, and a few more.
    constexpr int kSilent = 36;
    std::vector<std::unique_ptr<SlowDownload>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<SlowDownload>(a, 12));
        ASSERT_TRUE(silent.back()->sent());
    }
    // Half of them are under way or answered.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::count_if(silent.begin(), silent.end(), [](const auto &d) { return d->begun(); }) >= kSilent / 2; },
        30000));

    Caller c{server.baseUrl()};
    QElapsedTimer clock;
    clock.start();
    const QString loggedIn = c.login(QStringLiteral("chainA"), QStringLiteral("pa"));
    EXPECT_TRUE(loggedIn.contains(QStringLiteral("Succeed=\"True\""))) << loggedIn.left(300).toStdString();
    EXPECT_LT(clock.elapsed(), kWithinMSec) << "the log-in took " << clock.elapsed() << " ms";
    clock.restart();
    const QString booked = a.verb(QStringLiteral("Card_MoneyAccountFund"), 12,
                                  params({{QStringLiteral("CardID"), cardA}, {QStringLiteral("AccountMoney"), QStringLiteral("1")},
                                          {QStringLiteral("FundMoney"), QStringLiteral("1")}, {QStringLiteral("Money"), QStringLiteral("1")},
                                          {QStringLiteral("BillCode"), QStringLiteral("W1")}}));
    EXPECT_TRUE(booked.contains(QStringLiteral("Succeed=\"True\""))) << booked.left(300).toStdString();
    EXPECT_LT(clock.elapsed(), kWithinMSec) << "the booking took " << clock.elapsed() << " ms";
    const QString other = b.verb(QStringLiteral("shop_downloadincrsyncdata"), 34, params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}}));
    EXPECT_TRUE(other.contains(QStringLiteral("B-0001"))) << other.left(300).toStdString();

    // Those past the chain's share were told to ask again.
    int busy = 0;
    for (const auto &d : silent)
        if (d->whole() && d->readRest(1000).contains(QStringLiteral("服务端忙")))
            ++busy;
    EXPECT_GT(busy, 0);
    for (const auto &d : silent)
        d->drop();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// The store's log while a shop takes its mirror slowly and the operator's
// changes of every card of the chain go on: it starts over behind each
// change instead of growing with each, as it would while a download held
// a snapshot of the file.
TEST(MirrorDownloadProcess, TheStoresLogStaysBoundedWhileAShopReadsItsMirrorSlowly)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    QString cardA, cardB;
    ASSERT_NO_FATAL_FAILURE(twoChains(data, kCards, cardA, cardB));
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    SlowDownload held(a, 12);
    ASSERT_TRUE(held.sent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.begun(); }, 30000));

    const QString log = QDir(data).filePath(QStringLiteral("QuellixServer.db-wal"));
    ServerStore beside(data);
    const auto change = [&] {
        beside.withDatabase([&](const QSqlDatabase &db) {
            MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCards SET Cent=Cent+1 WHERE ShopID=12"));
            return 0;
        });
        return QFileInfo(log).size();
    };
    const qint64 one = change();
    ASSERT_GT(one, 100 * 4096) << "a change too small proves nothing";
    qint64 largest = one;
    for (int i = 0; i < 11; ++i)
        largest = std::max(largest, change());
    // A checkpoint runs once the log holds 1,000 pages; behind it the log
    // starts over, unless a piece of the download is being read just then
    // (on a loaded machine a change or two may go on the log before it
    // does). Held by a snapshot, it would hold all twelve changes.
    EXPECT_LT(largest, 6 * one) << "one change " << one << " bytes, the log grew to " << largest;
    // And the whole log can be written back and cut to nothing while the
    // download is still under way, which no held snapshot lets happen.
    const auto cut = [&] {
        return beside.withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut() && QFileInfo(log).size() == 0; }, 30000));
    EXPECT_FALSE(held.whole()) << "the download was not held: the test proves nothing";

    const QString result = held.readRest(60000);
    ASSERT_FALSE(result.isEmpty()) << "the mirror never came whole";
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(result));
    EXPECT_EQ(mirrorRows(doc, QStringLiteral("Member_CardInfo")).size(), kCards + 1);
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}
