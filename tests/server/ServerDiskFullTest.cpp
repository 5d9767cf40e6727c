#include "AddressCaller.h"
#include "FailWrite.h"
#include "ServerProgram.h"

#include "remote/Tdm_RemoteSvr.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Puts the settings into this process's environment for a child to
// inherit, and takes them out again.
class InheritedEnvironment
{
public:
    explicit InheritedEnvironment(const QStringList &pairs)
    {
        for (const QString &pair : pairs) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QByteArray name = pair.left(eq).toLatin1();
            m_old.append({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())});
            qputenv(name.constData(), QFile::encodeName(pair.mid(eq + 1)));
        }
    }
    ~InheritedEnvironment()
    {
        for (const auto &[name, value, set] : m_old) {
            if (set)
                qputenv(name.constData(), value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    QList<std::tuple<QByteArray, QByteArray, bool>> m_old;
};

} // namespace

// The chain server's data folder fills while it serves: a shop's log-in is
// refused in words that say the server had no space (not "Err_No_Token",
// which a shop takes for its own fault), and the server says so on its
// own output.
TEST(ServerDiskFull, AFullDataFolderIsARefusalTheShopCanTellAndTheServerSaysIt)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
    }
    const QString full = dir.filePath(QStringLiteral("disk-is-full"));
    failwrite::Scope scope(data + QStringLiteral("/*"));
    scope.nth(1).armFile(full);
    std::unique_ptr<ServerProgram> server;
    {
        const InheritedEnvironment env(failwrite::ChildEnvironment(scope));
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
    }
    AddressCaller c{QStringLiteral("127.0.0.9"), server->port(), {}};
    const auto logIn = [&] {
        const QString token = c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("GetTOKEN"), {});
        return c.call(QStringLiteral("/WSBasic.asmx"), QStringLiteral("Login3"),
                      {SoapArg::text(QStringLiteral("user"), QStringLiteral("chainA")),
                       SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("pa"), token)),
                       SoapArg::text(QStringLiteral("sLoginCookie"), QString()),
                       SoapArg::text(QStringLiteral("sContext"), QString())});
    };
    {
        QFile arm(full);
        ASSERT_TRUE(arm.open(QIODevice::WriteOnly));
    }
    const QString refused = logIn();
    EXPECT_TRUE(refused.contains(QStringLiteral("服务器磁盘空间不足"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("Err_No_Token"))) << refused.toStdString();
    EXPECT_TRUE(server->said().contains("no space on the data folder")) << server->said().toStdString();
    // Space again: the same shop logs in.
    QFile::remove(full);
    const QString answered = logIn();
    EXPECT_TRUE(answered.contains(QStringLiteral("Succeed=\"True\""))) << answered.toStdString();
    EXPECT_TRUE(server->stop());
}
