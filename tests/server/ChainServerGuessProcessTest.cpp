// The chain server as a chain runs it (quellix-server in a process of its
// own, over a data folder that holds two chains): a guessed protection
// password and a guessed safe key are refused once the guesses are counted,
// a stranger's failed log-ins leave the chain's own shop logging in, and the
// operator's unlock names a missing account as missing.
#include "ProgramLogin.h"
#include "remote/SoapTransport.h"
#include "ServerProgram.h"
#include "server/ClientAccessStore.h"
#include "server/GuessLimiter.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// quellix-server --unlock-account <user> over the data folder: exit code and output.
std::pair<int, QString> unlock(const QString &data, const QString &user)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELLIX_SERVER), {QStringLiteral("--data"), data, QStringLiteral("--unlock-account"), user});
    if (!p.waitForFinished(30000))
        return {-1, QString()};
    const QByteArray said = p.readAll();
    // Its exit code is what the caller checks; a sanitizer report is a fault whatever the code.
    EXPECT_EQ(sanitizerReport(said).toStdString(), "");
    return {p.exitCode(), QString::fromLocal8Bit(said)};
}

} // namespace

TEST(ChainServerGuessProcess, GuessesAreRefusedOnceCountedAndAStrangerLocksNoShopOut)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 34));
        store.setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Password"), QStringLiteral("4321"));
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString base = server.baseUrl();

    Caller a{base}, b{base};
    const QString first = loginAsProgram(a, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A"));
    ASSERT_TRUE(first.contains(QStringLiteral("Succeed=\"True\""))) << first.toStdString();
    ASSERT_TRUE(loginAsProgram(b, QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("SN-B")).contains(QStringLiteral("Succeed=\"True\"")));
    const QString card = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                    {QStringLiteral("CardNO"), QStringLiteral("A-0001")},
                                    {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                                   QStringLiteral("500"));
    ASSERT_GT(card.toInt(), 0) << card.toStdString();

    // The second chain guesses the first chain's protection password until
    // its guesses are counted up to the lock (a try while it must wait is
    // not counted): then even the right one is refused.
    int guess = 1000;
    const auto protectGuess = [&] {
        return protect(b, "CheckOnlineProtectPassword", QStringLiteral("SN-A"), QString::number(guess++));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return protectGuess().contains(QStringLiteral("已被锁定")); }, 60000));
    const QString guessed = protect(b, "CheckOnlineProtectPassword", QStringLiteral("SN-A"), QStringLiteral("4321"));
    EXPECT_TRUE(guessed.contains(QStringLiteral("Succeed=\"0\""))) << guessed.toStdString();
    EXPECT_TRUE(guessed.contains(QStringLiteral("在线保护密码错误次数过多，已被锁定"))) << guessed.toStdString();

    // The safe key the same way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return safeKeyCheck(a, QStringLiteral("A-0001"), QString::number(guess++)).contains(QStringLiteral("已被锁定")); }, 60000));
    EXPECT_EQ(safeKeyCheck(a, QStringLiteral("A-0001"), QStringLiteral("888888")),
              QStringLiteral("fault: 该卡安全码错误次数过多，已被锁定，请由本店重设安全码后再用"));

    // A stranger's failed log-ins until the stranger is locked out, while
    // the chain's own shop, naming its last log-in, logs in after each.
    QString last = loginCookieOf(first);
    int rounds = 0, shopLogins = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ++rounds;
            Caller stranger{base};
            const QString failed = loginAsProgram(stranger, QStringLiteral("chainA"), QStringLiteral("guess"), QString());
            EXPECT_FALSE(failed.contains(QStringLiteral("Succeed=\"True\"")));
            Caller shop{base};
            const QString reply = loginAsProgram(shop, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A"), last);
            if (reply.contains(QStringLiteral("Succeed=\"True\""))) {
                ++shopLogins;
                last = loginCookieOf(reply);
            }
            return failed.contains(QStringLiteral("已被锁定"));
        },
        60000));
    EXPECT_EQ(shopLogins, rounds);
    EXPECT_GE(rounds, GuessLimiter::LockAfter);
    Caller shop{base};
    EXPECT_TRUE(loginAsProgram(shop, QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("SN-A"), last)
                    .contains(QStringLiteral("Succeed=\"True\"")));
    Caller stranger{base};
    EXPECT_TRUE(loginAsProgram(stranger, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(QStringLiteral("已被锁定")));

    // The operator's unlock: a mistyped account is named missing, the real one lifted.
    const auto missing = unlock(data, QStringLiteral("no-such-account"));
    EXPECT_EQ(missing.first, 1);
    EXPECT_TRUE(missing.second.contains(QStringLiteral("no such account no-such-account"))) << missing.second.toStdString();
    EXPECT_FALSE(missing.second.contains(QStringLiteral("unlocked")));
    const auto lifted = unlock(data, QStringLiteral("chainA"));
    EXPECT_EQ(lifted.first, 0);
    EXPECT_TRUE(lifted.second.contains(QStringLiteral("account chainA unlocked"))) << lifted.second.toStdString();
    Caller again{base};
    EXPECT_TRUE(loginAsProgram(again, QStringLiteral("chainA"), QStringLiteral("pa"), QString()).contains(QStringLiteral("Succeed=\"True\"")));

    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}
