// The shop's account entry checks what it is given at the chain server
// before anything is kept: here the SMS log-in key, which the server checks
// on its own door within the check's session, so a key the operator did not
// make is refused in the program's words, as is a server without one, and
// a server that is down is said so.
#include "ServerPair.h"

#include "core/sys/DbConnection.h"
#include "core/sys/Secrets.h"
#include "core/tools/SmsKeyProof.h"
#include "remote/ShopServerAccount.h"
#include "server/ChainScope.h"
#include "server/GuessLimiter.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

const QString kUser = QStringLiteral("salon2");
const QString kPassword = QStringLiteral("Salon2-pw");
constexpr int kShop = 20;

class ShopServerAccountCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = m_serverDir.path();
        o.logFile = m_serverDir.filePath(QStringLiteral("quellix-server.log"));
        server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(server->start());
        ShopSession::addAccount(server->store(), kUser, kPassword);
        ASSERT_TRUE(ChainScope::assignShop(server->store(), kShop, kUser));
        shopKey = ChainScope::makeShopKey(server->store(), kShop);
        const QString dbFile = m_home.filePath(QStringLiteral("QuellixDB.db"));
        DbConnection::createDatabaseFile(dbFile);
        db = std::make_unique<DbConnection>(DbSettings{dbFile, 1000}, QStringLiteral("shop-server-account-test"));
        db->open();
        db->exec(QStringLiteral("create table UseCompany (intID integer primary key autoincrement, vhrCode text, vhrName text,"
                                " vhrAddress text, vhrLinkMan text, vhrLinkTel text, vhrFax text, vhrEMail text,"
                                " intShopID integer not null default 0, vhrWebUserName text, vhrWebPassword text)"));
        secrets = std::make_unique<Secrets>(m_home.filePath(QStringLiteral("secrets.ini")));
        account = std::make_unique<ShopServerAccount>(*db, *secrets, m_home.filePath(QStringLiteral("config.ini")));
    }
    void TearDown() override
    {
        account.reset();
        db->close();
        SoapTransport::releaseForCurrentThread();
    }
    ShopServerEntry entry(const QString &smsKey) const
    {
        return {server->baseUrl(), kUser, kPassword, kShop, shopKey, smsKey};
    }
    int openSessions()
    {
        return server->store().withDatabase([](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrUserName=?"));
            q.addBindValue(kUser);
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        });
    }

    QTemporaryDir m_serverDir, m_home;
    std::unique_ptr<StandInServer> server;
    QString shopKey;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<Secrets> secrets;
    std::unique_ptr<ShopServerAccount> account;

    QString serverLog() const
    {
        QFile file(m_serverDir.filePath(QStringLiteral("quellix-server.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

const QString kWrongKeyText =
    QStringLiteral("短信登录密钥不是服务端管理员生成的短信登录密钥，请按服务端管理员给出的原样输入，未保存。");

} // namespace

TEST_F(ShopServerAccountCheck, TheSmsKeyIsCheckedAtTheServerBeforeItIsKept)
{
    const QString key = SMSServiceStore::makeLoginKey(server->store());
    const struct
    {
        QString typed;
        QString fault;
    } cases[] = {
        // A well-formed key the operator did not make.
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), kWrongKeyText},
        // Another, in the form a person copies it.
        {QStringLiteral("{0123ABCD-4567-89EF-0123-456789ABCDEF}"), kWrongKeyText},
        {key, QString()},
        // Typed in small letters with blanks around it: the same key.
        {QStringLiteral("  ") + key.toLower() + QStringLiteral(" "), QString()},
        // No key entered: nothing of it to check.
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(account->Check(entry(c.typed)), c.fault) << c.typed.toStdString();
        // Each check's session ends with it.
        EXPECT_EQ(openSessions(), 0) << c.typed.toStdString();
    }
    // A right key clears the account's count; the wrong ones before it
    // were counted at the account.
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::SmsKey, kUser), 0);
    EXPECT_EQ(account->Check(entry(QStringLiteral("{00000000-0000-0000-0000-000000000000}"))), kWrongKeyText);
    EXPECT_EQ(GuessLimiter::failures(server->store(), GuessLimiter::Kind::SmsKey, kUser), 1);
    // The operator's log says what the shop asks him about, never the key.
    EXPECT_TRUE(serverLog().contains(QStringLiteral("account salon2 WebService_SMSOperate/CheckLoginKey: not the server's SMS log-in key")))
        << serverLog().toStdString();
    EXPECT_FALSE(serverLog().contains(key.mid(1, 8), Qt::CaseInsensitive));

    // The key is kept as the server made it, whatever case it was typed in.
    account->Keep(entry(key.toLower()));
    EXPECT_EQ(secrets->value(QLatin1String(ShopServerAccount::SmsKeyName)), key);
    // Left empty later, the held key is the one checked.
    EXPECT_EQ(account->Check(entry(QString())), QString());
    SMSServiceStore::makeLoginKey(server->store());
    EXPECT_EQ(account->Check(entry(QString())), kWrongKeyText);
}

TEST_F(ShopServerAccountCheck, AServerWithoutAnSmsKeyOrOneThatIsDownIsSaid)
{
    const QString someKey = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(account->Check(entry(someKey)),
              QStringLiteral("服务端还没有短信登录密钥，请联系服务端管理员生成后再输入，未保存。"));
    EXPECT_TRUE(serverLog().contains(QStringLiteral("CheckLoginKey: no SMS log-in key; the operator makes it with --make-sms-key")))
        << serverLog().toStdString();
    EXPECT_EQ(account->Check(entry(QString())), QString());
    const QString url = server->baseUrl();
    SoapTransport::releaseForCurrentThread();
    server->stop();
    EXPECT_EQ(account->Check(entry(someKey)), QStringLiteral("无法连接服务端 %1，请检查服务端地址和网络。").arg(url));
}

TEST(SmsKeyProof, TheProofNamesTheTokenAndKeyWithoutCarryingTheKey)
{
    const QString key = QStringLiteral("{0123ABCD-4567-89EF-0123-456789ABCDEF}");
    const QString proof = SmsKeyProof::Make(key, QStringLiteral("token-1"));
    EXPECT_EQ(proof.size(), 64);
    EXPECT_FALSE(proof.contains(QStringLiteral("0123ABCD"), Qt::CaseInsensitive));
    EXPECT_NE(proof, SmsKeyProof::Make(key, QStringLiteral("token-2")));
    EXPECT_TRUE(SmsKeyProof::Matches(key, QStringLiteral("token-1"), proof.toUpper()));
    EXPECT_FALSE(SmsKeyProof::Matches(key, QStringLiteral("token-2"), proof));
    EXPECT_FALSE(SmsKeyProof::Matches(key, QStringLiteral("token-1"), QString()));
    EXPECT_FALSE(SmsKeyProof::Matches(QString(), QStringLiteral("token-1"), SmsKeyProof::Make(QString(), QStringLiteral("token-1"))));
}
