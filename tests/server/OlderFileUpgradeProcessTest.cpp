// A data folder kept by the server before shop numbers and serials were the
// operator's records, started by quellix-server: what the old first-use rule
// gave any chain is no record, the operator is told what to record, and a
// shop whose number is not recorded yet is told so, and the refusal logged.
#include "AddressCaller.h"
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/MemberServiceData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Two texts the older server sent in its batch 1, as it kept them: no chain.
void writeOldTexts(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("create table if not exists SMS_Sent (intID integer primary key autoincrement,"
                                      " intBatch integer, vhrNumber text, vhrContent text, vhrContext text, intPoints integer,"
                                      " dtmSendTime text)")));
    for (const char *number : {"13900000001", "13900000002"}) {
        q.prepare(QStringLiteral("insert into SMS_Sent (intBatch, vhrNumber, vhrContent, vhrContext, intPoints, dtmSendTime)"
                                 " values (1, ?, 'hello', 'MsgCate=2', 1, '2026-12-10 10:00:00')"));
        q.addBindValue(QLatin1String(number));
        EXPECT_TRUE(q.exec());
    }
}

// The older server's file, in the form it wrote: its web accounts (the same
// form this server keeps), the shop numbers it gave to the first chain that
// named them (SvrShopChains) and the serials likewise ("Serial.<s>.Chain",
// with the last log-in that reported it in "Serial.<s>.Owner"). Chain B
// named chain A's serial SN-A first, and chain A's shop 12 and chain B's 34
// were taken on first use.
void writeOlderFile(const QString &data)
{
    ServerStore store(data);
    ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
    ShopSession::addAccount(store, QStringLiteral("chainB"), QStringLiteral("pb"));
    store.setValue(QStringLiteral("Serial.SN-A.Chain"), QStringLiteral("chainB"));
    store.setValue(QStringLiteral("Serial.SN-A.Owner"), QStringLiteral("127.0.0.1|old-session-b"));
    store.setValue(QStringLiteral("Serial.SN-B.Chain"), QStringLiteral("chainB"));
    store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrShopChains (ShopID INTEGER PRIMARY KEY,"
                                          " Chain TEXT COLLATE NOCASE, UserName TEXT COLLATE NOCASE, ClaimTime TEXT)")));
        for (const auto &[shop, chain] : QList<QPair<int, QString>>{{12, QStringLiteral("chainA")}, {34, QStringLiteral("chainB")}}) {
            q.prepare(QStringLiteral("INSERT OR IGNORE INTO SvrShopChains (ShopID, Chain, UserName, ClaimTime) VALUES (?, ?, ?, ?)"));
            q.addBindValue(shop);
            q.addBindValue(chain);
            q.addBindValue(chain);
            q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            EXPECT_TRUE(q.exec());
        }
        // A member of shop 12 whose picture the older server kept, a
        // picture no record names, and two texts it sent (no chain kept).
        MemberServiceData::ensureTables(db);
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name, MainImage)"
                                          " VALUES (12, 'M1', 'a', '00000000000000A1.jpg')")));
        writeOldTexts(db);
        return 0;
    });
    QDir().mkpath(data + QStringLiteral("/CommandImages"));
    for (const char *name : {"00000000000000A1.jpg", "00000000000000B2.jpg"}) {
        QFile picture(data + QStringLiteral("/CommandImages/") + QLatin1String(name));
        EXPECT_TRUE(picture.open(QIODevice::WriteOnly) && picture.write("\xff\xd8\xff") == 3);
    }
}

std::pair<int, QString> command(const QString &data, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), data} + args);
    if (!p.waitForFinished(30000))
        return {-1, QString()};
    const QByteArray said = p.readAll();
    EXPECT_EQ(sanitizerReport(said).toStdString(), "");
    return {p.exitCode(), QString::fromLocal8Bit(said)};
}

// A picture is kept under its name's one form (its hex digits small).
QByteArray pictureOf(const QString &data, const char *name)
{
    QFile file(data + QStringLiteral("/CommandImages/") + QLatin1String(name).toString().toLower());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)");
}

QString logOf(const QString &data)
{
    QFile file(data + QStringLiteral("/quellix-server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(OlderFileUpgradeProcess, NothingTheFirstUseRuleGaveIsARecordAndTheOperatorIsToldWhatToRecord)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    writeOlderFile(data);
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();

    // The first start says which accounts have no shop number and what the
    // old rule gave, on its output and in its log.
    const QStringList told{QStringLiteral("quellix-server: account chainA has no shop number"),
                           QStringLiteral("quellix-server: account chainB has no shop number"),
                           QStringLiteral("quellix-server: candidate shop 12 for the chain of chainA"),
                           QStringLiteral("quellix-server: candidate shop 34 for the chain of chainB"),
                           QStringLiteral("quellix-server: candidate serial SN-A for the chain of chainB"),
                           QStringLiteral("quellix-server: candidate serial SN-B for the chain of chainB"),
                           QStringLiteral("quellix-server: picture 00000000000000a1.jpg is shop 12's"),
                           QStringLiteral("quellix-server: picture 00000000000000b2.jpg has no owner"),
                           QStringLiteral("quellix-server: texts of batch 1 (2, 2026-12-10 10:00:00 to 2026-12-10 10:00:00) have no chain")};
    for (const QString &line : told) {
        EXPECT_TRUE(QString::fromUtf8(server.said()).contains(line)) << line.toStdString() << "\n" << server.said().toStdString();
        EXPECT_TRUE(logOf(data).contains(line)) << line.toStdString();
    }

    // The old password still logs in; the shop's number is not recorded and
    // it is told so, and the server logs the refusal with address and account.
    Caller a{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                    .contains(QStringLiteral("Succeed=\"True\"")));
    const auto maxCode = [&] {
        return a.call(QStringLiteral("WSMember"), QStringLiteral("GetMemberMaxCode"),
                      {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("codelength"), 4)});
    };
    EXPECT_EQ(maxCode(), QStringLiteral("fault: 本店铺编号尚未在服务端登记，请联系服务端管理员"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return logOf(data).contains(QStringLiteral("refused 127.0.0.1 account chainA WSMember/GetMemberMaxCode:"
                                                   " 本店铺编号尚未在服务端登记，请联系服务端管理员"));
    }, 10000)) << logOf(data).toStdString();
    // A wrong password is logged too, never the password's digest.
    Caller wrong{server.baseUrl()};
    EXPECT_FALSE(wrong.login(QStringLiteral("chainB"), QStringLiteral("not-it")).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logOf(data).contains(QStringLiteral("refused 127.0.0.1 account chainB WSBasic/Login3: log-in")); },
                                10000))
        << logOf(data).toStdString();

    // Chain B only named SN-A first: it is nobody's until the operator gives
    // it, and chain A gets it without a move.
    const auto given = command(data, {QStringLiteral("--assign-serial"), QStringLiteral("SN-A=chainA"), QStringLiteral("--record-shop"),
                                      QStringLiteral("chainA=12")});
    EXPECT_EQ(given.first, 0) << given.second.toStdString();
    EXPECT_FALSE(maxCode().startsWith(QStringLiteral("fault"))) << maxCode().toStdString();
    const QString list = command(data, {QStringLiteral("--list")}).second;
    EXPECT_TRUE(list.contains(QStringLiteral("serial SN-A: chain of chainA"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("candidate shop 12"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("candidate serial SN-A"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("candidate serial SN-B for the chain of chainB"))) << list.toStdString();
    // What is still to give is listed after the first start too.
    EXPECT_TRUE(list.contains(QStringLiteral("picture 00000000000000b2.jpg has no owner"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("picture 00000000000000a1.jpg"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("texts of batch 1 (2,"))) << list.toStdString();

    // The operator gives the rest: the picture to a shop of a recorded
    // number, the old texts to the chain that sent them.
    EXPECT_EQ(command(data, {QStringLiteral("--picture-owner"), QStringLiteral("00000000000000B2.jpg=34")}).first, 1);
    const auto picture = command(data, {QStringLiteral("--picture-owner"), QStringLiteral("00000000000000B2.jpg=12")});
    EXPECT_EQ(picture.first, 0) << picture.second.toStdString();
    EXPECT_EQ(command(data, {QStringLiteral("--picture-owner"), QStringLiteral("00000000000000A1.jpg=12")}).second.trimmed(),
              QStringLiteral("quellix-server: picture 00000000000000a1.jpg is already shop 12's"));
    const auto texts = command(data, {QStringLiteral("--old-texts"), QStringLiteral("1-1=chainB")});
    EXPECT_EQ(texts.second.trimmed(), QStringLiteral("quellix-server: 2 old texts counted for the chain of chainB"));
    EXPECT_EQ(command(data, {QStringLiteral("--old-texts"), QStringLiteral("1-1=chainA")}).first, 1);
    const QString afterwards = command(data, {QStringLiteral("--list")}).second;
    EXPECT_FALSE(afterwards.contains(QStringLiteral("has no owner"))) << afterwards.toStdString();
    EXPECT_FALSE(afterwards.contains(QStringLiteral("have no chain"))) << afterwards.toStdString();

    // A later start has nothing more to upgrade.
    SoapTransport::releaseForCurrentThread();
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    EXPECT_FALSE(QString::fromUtf8(server.said()).contains(QStringLiteral("has no shop number"))) << server.said().toStdString();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// A picture the older server kept: the shop the operator gives it to (or the
// one its member's record names) replaces and deletes it through the image
// commands with its own key; another chain's shop can do neither, and
// before the operator gives it nobody can.
TEST(OlderFileUpgradeProcess, APictureTheOperatorGivesIsChangedByThatShopAndNoOther)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    writeOlderFile(data);
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const auto recorded = command(data, {QStringLiteral("--record-shop"), QStringLiteral("chainA=12"), QStringLiteral("--record-shop"),
                                         QStringLiteral("chainB=34")});
    ASSERT_EQ(recorded.first, 0) << recorded.second.toStdString();
    const auto keyOf = [&](const QString &shop) {
        const auto made = command(data, {QStringLiteral("--make-shop-key"), shop});
        EXPECT_EQ(made.first, 0) << made.second.toStdString();
        return QRegularExpression(QStringLiteral("[0-9a-f]{32}")).match(made.second).captured(0);
    };
    const QString keyA = keyOf(QStringLiteral("12"));
    const QString keyB = keyOf(QStringLiteral("34"));
    ASSERT_FALSE(keyA.isEmpty());
    ASSERT_FALSE(keyB.isEmpty());

    AddressCaller caller{QStringLiteral("127.0.0.1"), server.port(), {}};
    // "<status> <body>" of a command of shop `shop` with its key.
    const auto run = [&](int shop, const QString &key, const char *command, const char *name, const QByteArray &body = {}) {
        return caller.post(QStringLiteral("/Command.ashx?ShopID=%1&Key=%2&Command=%3&Image=%4")
                               .arg(QString::number(shop), key, QLatin1String(command), QLatin1String(name)),
                           body);
    };
    const char *given = "00000000000000B2.jpg";
    const char *named = "00000000000000A1.jpg";
    const QByteArray kept = pictureOf(data, given);

    // Nobody's yet: neither shop replaces or deletes it.
    EXPECT_TRUE(run(12, keyA, "UploadFile", given, "picture-a").startsWith(QStringLiteral("403 ")));
    EXPECT_TRUE(run(34, keyB, "DeleteFile", given).startsWith(QStringLiteral("403 ")));
    EXPECT_EQ(pictureOf(data, given), kept);

    // Given to shop 12 while the server runs.
    const auto owner = command(data, {QStringLiteral("--picture-owner"), QStringLiteral("00000000000000B2.jpg=12")});
    ASSERT_EQ(owner.first, 0) << owner.second.toStdString();
    EXPECT_EQ(run(12, keyA, "UploadFile", given, "new-a"), QStringLiteral("200 OK"));
    EXPECT_EQ(pictureOf(data, given), QByteArray("new-a"));
    // Another chain's shop, with its own good key, can neither replace it
    // nor delete it, nor can it name shop 12 with its key.
    EXPECT_TRUE(run(34, keyB, "UploadFile", given, "new-b").startsWith(QStringLiteral("403 ")));
    EXPECT_TRUE(run(34, keyB, "DeleteFile", given).startsWith(QStringLiteral("403 ")));
    EXPECT_TRUE(run(12, keyB, "UploadFile", given, "new-b").startsWith(QStringLiteral("403 ")));
    EXPECT_EQ(pictureOf(data, given), QByteArray("new-a"));

    // The picture its member's record gave shop 12 at the upgrade: the same.
    EXPECT_TRUE(run(34, keyB, "UploadFile", named, "new-b").startsWith(QStringLiteral("403 ")));
    EXPECT_EQ(run(12, keyA, "UploadFile", named, "new-a"), QStringLiteral("200 OK"));
    EXPECT_EQ(pictureOf(data, named), QByteArray("new-a"));

    // Its shop deletes it, and then it is gone.
    EXPECT_TRUE(run(12, keyA, "DeleteFile", given).startsWith(QStringLiteral("200 ")));
    EXPECT_EQ(pictureOf(data, given), QByteArray("(gone)"));
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// An older file that holds one chain (a head shop and its branch): the older
// server sent texts only on a chain's session, so every text it kept is that
// chain's, counted there at the upgrade with nothing for the operator to say.
TEST(OlderFileUpgradeProcess, TextsOfAFileThatHoldsOneChainAreCountedForThatChain)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
        ShopSession::addAccount(store, QStringLiteral("branchA"), QStringLiteral("pb"));
        store.setValue(QStringLiteral("Shop.branchA.HeadShop"), QStringLiteral("chainA"));
        store.setValue(QStringLiteral("Serial.SN-A.Chain"), QStringLiteral("chainA"));
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrShopChains (ShopID INTEGER PRIMARY KEY,"
                                              " Chain TEXT COLLATE NOCASE, UserName TEXT COLLATE NOCASE, ClaimTime TEXT)")));
            EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO SvrShopChains (ShopID, Chain, UserName, ClaimTime)"
                                              " VALUES (12, 'chainA', 'chainA', '2026-12-01 09:00:00')")));
            writeOldTexts(db);
            return 0;
        });
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString said = QString::fromUtf8(server.said());
    const QString counted = QStringLiteral("quellix-server: 2 texts the older server sent are counted for the chain of chainA");
    EXPECT_TRUE(said.contains(counted)) << said.toStdString();
    EXPECT_TRUE(logOf(data).contains(counted)) << logOf(data).toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("have no chain"))) << said.toStdString();
    // Nothing is left for the operator to give them to.
    EXPECT_FALSE(command(data, {QStringLiteral("--list")}).second.contains(QStringLiteral("have no chain")));
    EXPECT_EQ(command(data, {QStringLiteral("--old-texts"), QStringLiteral("1-1=chainA")}).first, 1);
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
    ServerStore store(data);
    EXPECT_EQ(store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT count(*) FROM SMS_Sent WHERE vhrChain='chainA'")) && q.next() ? q.value(0).toInt() : -1;
    }),
              2);
}
