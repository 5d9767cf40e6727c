// The chain server's answer to a money call that the full disk cut short
// says "a part may stand" only when a part of that call's own work stands:
// a log-in or a session kept on the way is no part of it.
#include "ChainCaller.h"
#include "FailWrite.h"
#include "TwoChains.h"
#include "remote/SoapTransport.h"
#include "server/ServerDiskFull.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quellix;
using namespace quellix::test;

namespace {

struct MoneyCall
{
    const char *name;
    const char *operation;
    bool logInFirst; // the shop logs in again right before it (its session had ended)
    // A generic verb naming a shop number the server records on its first
    // use (the server of one shop program): that record is written first.
    bool newShop;
};

class PartlyDone : public ::testing::TestWithParam<MoneyCall>
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        o.shopNumbersOnFirstUse = GetParam().newShop;
        ASSERT_TRUE(startTwoChains(server, o));
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), QStringLiteral("SN-A"), QStringLiteral("chainA")));
        a = std::make_unique<Caller>(Caller{server->baseUrl()});
        ASSERT_TRUE(logIn());
        const FirstChainRows rows(*a);
        ASSERT_TRUE(rows.made()) << rows.said();
        card = rows.card;
    }
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }
    // False when the server could not log the shop in (its disk full).
    bool logIn()
    {
        try {
            return a->login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                .contains(QStringLiteral("Succeed=\"True\""));
        } catch (const SoapFault &) {
            return false;
        }
    }
    QString money()
    {
        const QString op = QString::fromLatin1(GetParam().operation);
        if (GetParam().newShop)
            return a->verb(op, 12 + ++m_newShops, QStringLiteral("CardID=%1;AccountMoney=10;FundMoney=10;BillCode=C000001").arg(card));
        QList<SoapArg> args{SoapArg::integer(QStringLiteral("id"), card.toInt())};
        if (op == QLatin1String("Member_AccountConsume"))
            args << SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("10"))
                 << SoapArg::integer(QStringLiteral("nTime"), 0) << SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("000001"))
                 << SoapArg::text(QStringLiteral("bDoTest"), QStringLiteral("false"));
        else
            args << SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("10"))
                 << SoapArg::text(QStringLiteral("fFundMoney"), QStringLiteral("10"))
                 << SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("C000001"));
        return a->call(QStringLiteral("WSMemberCard"), op, args);
    }
    // The card's balance and its own bookings, as stored.
    QString stored()
    {
        return server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT AccountSurplus, (SELECT count(*) FROM SvrCardAccountDetails WHERE CardID=c.ID)"
                                     " FROM SvrCards c WHERE ID=?"));
            q.addBindValue(card.toLongLong());
            return q.exec() && q.next() ? q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() : QString();
        });
    }

    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<Caller> a;
    QString card;
    int m_newShops = 0;
};

TEST_P(PartlyDone, IsSaidOnlyWhenAPartOfTheCallsOwnWorkStands)
{
    QUELLIX_UNDER_FAILWRITE();
    const QString pattern = server->store().filePath() + QStringLiteral("*");
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.ops(QStringLiteral("write")).arm();
        if (GetParam().logInFirst)
            logIn();
        money();
        positions = count.count();
    }
    ASSERT_GE(positions, 1);
    int refused = 0;
    for (long n = 1; n <= positions + 2; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
        const QString before = stored();
        QString answer;
        {
            failwrite::Scope scope(pattern);
            scope.ops(QStringLiteral("write")).nth(n).arm();
            if (GetParam().logInFirst)
                logIn();
            answer = money();
        }
        // Whatever the disk did, the shop's session goes on for the next round.
        if (GetParam().logInFirst || answer.contains(QStringLiteral("登录")))
            ASSERT_TRUE(logIn());
        if (answer.contains(ServerDiskFull::PartlyDoneText()))
            ADD_FAILURE() << "told a part may stand: " << answer.toStdString() << " stored " << stored().toStdString()
                          << " before " << before.toStdString();
        if (answer.contains(ServerDiskFull::RefusalText())) {
            ++refused;
            EXPECT_EQ(stored(), before) << answer.toStdString();
        }
    }
    EXPECT_GE(refused, 1);
}

const MoneyCall kMoneyCalls[] = {
    {"Consume", "Member_AccountConsume", false, false},
    {"TopUp", "Member_AccountSufficient", false, false},
    {"ConsumeAfterALogIn", "Member_AccountConsume", true, false},
    {"TopUpAfterALogIn", "Member_AccountSufficient", true, false},
    {"FundNamingANewShop", "Card_MoneyAccountFund", false, true},
};

INSTANTIATE_TEST_SUITE_P(Calls, PartlyDone, ::testing::ValuesIn(kMoneyCalls),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
