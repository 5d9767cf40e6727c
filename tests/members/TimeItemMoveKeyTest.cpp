// A move of a card's uses between its money account and a time item is sent
// under its run's key, journalled with the card and the lines before the
// first call. The program killed while the move is on its way leaves the
// row; the first repair after the next start asks the server under the key:
// a move the server made is said and stands once, and the key of one it
// had not made is closed, so that the request still on its way moves
// nothing.
#include "DepositFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "server/ScriptedAnswer.h"
#include "tests/testmain/TestText.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quellix;
using test::DepositModule;
using test::u;

namespace {

const QString kMove = QStringLiteral("Card_TimeItemsTimeChange_2");

// Two uses of item 501 bought with 40 of the card's money.
QStringList twoUses()
{
    QString line;
    Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemID"), QStringLiteral("501"));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemGUID"), QStringLiteral("G000000000000501"));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("Time"), QStringLiteral("2"));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("AccountMoney"), QStringLiteral("40"));
    return {line};
}

double cardMoney(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select AccountSurplus from SvrCards where ID=?"), {card}).toDouble();
}

int movesReceived(DepositModule &m)
{
    int n = 0;
    for (const auto &r : m.main->received(QStringLiteral("CommonRemoteCall")))
        if (r.arg(QStringLiteral("sCallName")) == kMove)
            ++n;
    return n;
}

// The uses the card holds of item 501.
double uses(DepositModule &m, int card)
{
    return m.server(QStringLiteral("select ifnull(sum(TimeSurplus),0) from SvrCardAccounts where CardID=? and ItemID=501"), {card})
        .toDouble();
}

} // namespace

class KilledMove : public ::testing::TestWithParam<bool>
{
};

// The program is killed while its move is on the way: the server moved the
// uses and its answer never came, or the request is held on its way until
// after the next start asked after it (it moves nothing then).
TEST_P(KilledMove, TheNextStartAsksAfterTheMoveUnderItsKey)
{
    const bool landsFirst = GetParam();
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int card = m.addCard(QStringLiteral("8001"), member, 100, 100);
    // Booked with its answer held past the kill, or held on its way.
    m.main->script(QStringLiteral("CommonRemoteCall/card_timeitemstimechange_2"),
                   landsFirst ? ScriptedAnswer::late(600000) : ScriptedAnswer::heldUntilOpened(QStringLiteral("move")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELLIX_MOVE_CHILD"), QStringLiteral("%1|%2|%3").arg(m.file(), m.main.url()).arg(card));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TimeItemMoveChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return movesReceived(m) == 1; }, 60000));
    if (landsFirst)
        ASSERT_TRUE(QTest::qWaitFor([&] { return uses(m, card) == 2; }, 30000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    if (landsFirst && m.count(QStringLiteral("Card_TimeItemsChangeJournal")) == 0) {
        // The answer came back before the kill met the program: it ended
        // the move itself, once, and the next start has nothing to ask.
        EXPECT_TRUE(m.accounts->ResolveOpenTimeItemMoves().isEmpty());
        EXPECT_DOUBLE_EQ(uses(m, card), 2);
        EXPECT_DOUBLE_EQ(cardMoney(m, card), 60);
        return;
    }
    EXPECT_EQ(m.count(QStringLiteral("Card_TimeItemsChangeJournal")), 1);

    const QStringList texts = m.accounts->ResolveOpenTimeItemMoves();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), landsFirst ? u("结果未知的项目计次账户与储值账户间的调整(金额 40.00元)已在服务器上完成。")
                                        : u("结果未知的项目计次账户与储值账户间的调整(金额 40.00元)没有在服务器上完成，卡上的账户没有变动。"));
    EXPECT_EQ(m.count(QStringLiteral("Card_TimeItemsChangeJournal")), 0);
    EXPECT_TRUE(m.accounts->ResolveOpenTimeItemMoves().isEmpty());
    if (!landsFirst) {
        // The dead program's request, on its way still, moves nothing now.
        QString args;
        for (const auto &r : m.main->received(QStringLiteral("CommonRemoteCall")))
            if (r.arg(QStringLiteral("sCallName")) == kMove && args.isEmpty())
                args = r.arg(QStringLiteral("sArgs"));
        ASSERT_FALSE(Tvx_StrTools::GetParamValue(args, QStringLiteral("BookingKey")).isEmpty());
        const QDomDocument reply = m.svr->CommonRemoteCallSync(kMove, args, false);
        EXPECT_TRUE(reply.toString().contains(u("记账标识已被其他记账使用"))) << reply.toString().toStdString();
        m.main->openGate(QStringLiteral("move"));
    }
    EXPECT_DOUBLE_EQ(uses(m, card), landsFirst ? 2 : 0);
    EXPECT_DOUBLE_EQ(cardMoney(m, card), landsFirst ? 60 : 100);
}

INSTANTIATE_TEST_SUITE_P(TimeItemMoveKeys, KilledMove, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "LandsBeforeTheStart" : "LandsAfterTheStart"; });

// The killed program of the test above: a move whose request the server
// holds until the program is gone.
TEST(TimeItemMoveChild, MovesUntilKilled)
{
    const QStringList given = qEnvironmentVariable("QUELLIX_MOVE_CHILD").split(QLatin1Char('|'));
    if (given.size() != 3)
        GTEST_SKIP() << "runs only as the program killed by TimeItemMoveKeys";
    DepositModule m(given.at(0), given.at(1));
    m.svr->SetCallTimeoutMSec(600000);
    m.svr->SetReceiveTimeoutMSec(600000);
    try {
        m.accounts->MoveTimeItems(given.at(2).toInt(), twoUses());
    } catch (const std::exception &) {
    }
    ADD_FAILURE() << "the move came back before the program was killed";
}
