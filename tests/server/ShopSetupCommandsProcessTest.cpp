// What the operator makes for a new salon beside the running server: the
// SMS log-in key, shown once, and the serials shops logged in with that no
// chain has yet, listed as candidates until the operator gives them.
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/SMSServiceStore.h"
#include "server/ServerStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

class ShopSetupCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("server"));
    }
    void TearDown() override
    {
        SoapTransport::releaseForCurrentThread();
        if (m_server)
            EXPECT_TRUE(m_server->stop());
    }
    struct Said
    {
        int code = -1;
        QString text;
    };
    Said command(const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_data} + args);
        if (!p.waitForStarted(10000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return {};
        const QByteArray said = p.readAll();
        EXPECT_EQ(sanitizerReport(said).toStdString(), "");
        return {p.exitCode(), QString::fromLocal8Bit(said).trimmed()};
    }

    QTemporaryDir m_dir;
    QString m_data;
    std::unique_ptr<ServerProgram> m_server;
};

} // namespace

// The key is the server's own, made at random, said once and never listed;
// making it again replaces it.
TEST_F(ShopSetupCommands, TheSmsKeyIsMadeByTheOperatorAndShownOnce)
{
    static const QRegularExpression shown(
        QStringLiteral("^quellix-server: SMS log-in key of this server \\(shown only now\\): (\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                       "[0-9A-F]{4}-[0-9A-F]{12}\\})$"));
    // The chain's data folder, made as the operator makes it on the first day.
    Said said = command({QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon1")}, "salon1-pw\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    said = command({QStringLiteral("--make-sms-key")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    QRegularExpressionMatch m = shown.match(said.text);
    ASSERT_TRUE(m.hasMatch()) << said.text.toStdString();
    const QString first = m.captured(1);
    EXPECT_EQ(ServerStore(m_data).value(SMSServiceStore::loginKeyKey()), first);

    said = command({QStringLiteral("--list")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_FALSE(said.text.contains(first)) << said.text.toStdString();

    said = command({QStringLiteral("--make-sms-key")});
    m = shown.match(said.text);
    ASSERT_TRUE(m.hasMatch()) << said.text.toStdString();
    EXPECT_NE(m.captured(1), first);
    EXPECT_EQ(ServerStore(m_data).value(SMSServiceStore::loginKeyKey()), m.captured(1));
}

// The server holds no SMS key of its own: until the operator makes one, a
// shop's SMS log-in is refused whatever key its answer was scrambled with,
// and the log tells the operator what to do; once made, the shop that
// enters the key logs in.
TEST_F(ShopSetupCommands, TheSmsLogInIsRefusedUntilTheOperatorMakesTheKey)
{
    Said said = command({QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon3"), QStringLiteral("--record-shop"),
                         QStringLiteral("salon3=30"), QStringLiteral("--assign-serial"), QStringLiteral("SN-S3=salon3")},
                        "salon3-pw\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
    ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
    Caller shop{m_server->baseUrl()};
    ASSERT_TRUE(shop.login(QStringLiteral("salon3"), QStringLiteral("salon3-pw"), QStringLiteral("UKeySerialNumber=SN-S3"))
                    .contains(QStringLiteral("Succeed=\"True\"")));
    // The shop program's SMS log-in: its serial, a new token, the answer
    // scrambled under the key the shop holds (no protection password yet).
    const auto smsLogIn = [&](const QString &key) {
        SoapClient s;
        s.setUrl(m_server->baseUrl() + QStringLiteral("/Halvorine/WebService_SMSOperate.asmx"));
        s.setCookieStore(shop.cookies);
        s.setTimeouts({5000, 5000, 5000});
        const QString serial = QStringLiteral("2;SN-S3");
        const QString token = s.Invoke(QStringLiteral("GetOperateToken"));
        return s.InvokeBool(QStringLiteral("OperateLogin"),
                            {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                             SoapArg::text(QStringLiteral("sResult"), Tvx_StrTools::ScrambleToHex(serial + token, key))});
    };
    const QString why = QStringLiteral("WebService_SMSOperate/OperateLogin: no SMS log-in key; the operator makes it with --make-sms-key");
    const QString log = QDir(m_data).filePath(QStringLiteral("quellix-server.log"));
    for (const QString &key : {QString(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"),
                               QUuid::createUuid().toString(QUuid::WithBraces).toUpper()}) {
        EXPECT_FALSE(smsLogIn(key)) << key.toStdString();
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_EQ(logged.count(why), 3) << logged.toStdString();
    EXPECT_TRUE(QString::fromUtf8(m_server->said()).contains(why));

    said = command({QStringLiteral("--make-sms-key")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    const QString key = said.text.section(QStringLiteral(": "), -1);
    ASSERT_EQ(ServerStore(m_data).value(SMSServiceStore::loginKeyKey()), key) << said.text.toStdString();
    EXPECT_FALSE(smsLogIn(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
    EXPECT_TRUE(smsLogIn(key));
}

// A new salon logs in with its machine's serial before the operator gave it
// to the chain: the list names the serial and the chain as a candidate, with
// the command that gives it, until the operator does.
TEST_F(ShopSetupCommands, TheListNamesSerialsShopsLoggedInWithAsCandidatesUntilGiven)
{
    Said said = command({QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon2"), QStringLiteral("--record-shop"),
                         QStringLiteral("salon2=20")},
                        "salon2-pw\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
    ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
    Caller shop{m_server->baseUrl()};
    ASSERT_TRUE(shop.login(QStringLiteral("salon2"), QStringLiteral("salon2-pw"), QStringLiteral("UKeySerialNumber=sn-new-7"))
                    .contains(QStringLiteral("Succeed=\"True\"")));
    // A wrong password notes no serial.
    Caller stranger{m_server->baseUrl()};
    EXPECT_FALSE(stranger.login(QStringLiteral("salon2"), QStringLiteral("wrong-pw"), QStringLiteral("UKeySerialNumber=SN-STRANGER"))
                     .contains(QStringLiteral("Succeed=\"True\"")));

    const QString candidate = QStringLiteral("quellix-server: candidate serial SN-NEW-7 for the chain of salon2"
                                             " (a shop logged in with it; --assign-serial SN-NEW-7=salon2)");
    said = command({QStringLiteral("--list")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    const QStringList lines = said.text.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(candidate)) << said.text.toStdString();
    EXPECT_FALSE(said.text.contains(QStringLiteral("SN-STRANGER"))) << said.text.toStdString();

    said = command({QStringLiteral("--assign-serial"), QStringLiteral("SN-NEW-7=salon2")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    said = command({QStringLiteral("--list")});
    EXPECT_FALSE(said.text.split(QLatin1Char('\n')).contains(candidate)) << said.text.toStdString();
    EXPECT_TRUE(said.text.split(QLatin1Char('\n')).contains(QStringLiteral("quellix-server: serial SN-NEW-7: chain of salon2")))
        << said.text.toStdString();
}
