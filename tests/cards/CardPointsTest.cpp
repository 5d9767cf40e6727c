/*
 * Tests spending card points on gifts and editing a card's points directly. The points live in the
 * test server's SvrCards, while gifts, finished exchanges and the journal of open ones are in the
 * local database, so the tests compare both sides after a step. An exchange is given a card and a
 * balance, then a gift, then an amount, and Convert books it or throws with the reason. The
 * balance is what the caller claims, which lets a test make it differ from the server's. The
 * lost-answer test depends on the journalled key that links a repeated exchange to its first
 * attempt.
 */
#include "DepositFixture.h"

#include "cards/CardCentEditing.h"
#include "cards/CentConvertGiftExchange.h"
#include "server/ScriptedAnswer.h"
#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/TestText.h"

namespace quellix::test {

namespace {

// Call timeout for the lost-answer test, longer in sanitizer builds, which run slower. The late
// answer is scripted at four times this value, 4000 or 12000 ms, so the client has given up by
// then.
constexpr int kGiftTimeoutMSec = kSanitized ? 3000 : 1000;

// A card of shop 12 with 150 points and the gift 毛巾 at 50 points, 3 in stock.
struct PointsCard : DepositModule
{
    // Stands in for the program around an exchange. Now reads the fixture's clock at each call, so
    // the creation time in the booked row is the test's own time.
    struct Context : ICentConvertContext
    {
        PointsCard &m;
        explicit Context(PointsCard &owner) : m(owner) {}
        QDateTime Now() override { return m.clock; }
        int UserID() override { return 7; }
        QString UserName() override { return u("店长"); }
        void CancelCentDeduct(int, const QString &) override {}
    } context{*this};
    int cardId = 0;

    PointsCard()
    {
        cardId = addCard(QStringLiteral("8001"), addMember(u("张三"), QString()), 0, 0);
        // The card starts with no points and gets its 150 through the controller, so the balance
        // is booked on the server like any other.
        controller->CentOperate(1, cardId, QStringLiteral("8001"), u("张三"), u("金卡"), 150, 150);
        db->exec(QStringLiteral("insert into Gift (vhrName, decCentPrice, decTotalAmount) values (?, 50, 3)"), {u("毛巾")});
    }
    // Asks the server's table, not the balance held by an exchange.
    double points() { return server(QStringLiteral("SELECT Cent FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }
    // The balance is passed on as the exchange's own belief and may differ from the 150 on the
    // server; several cases below depend on that.
    CentConvertGiftExchange exchange(double balance)
    {
        CentConvertGiftExchange x(*db, *controller, context);
        x.SetCard(cardId, QStringLiteral("8001"), balance, u("金卡"), u("张三"));
        return x;
    }
};

// Runs the work and returns the text of the Exception it throws, or an empty string if it throws
// none. Other exception types pass through and fail the test.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(CardGifts, AnExchangeIsRefusedBeforeAnythingIsBooked)
{
    PointsCard m;
    struct Case
    {
        int gift;
        double amount, balance;
        const char *text;
    };
    // Each case breaks one condition. Four gifts cost 4 x 50 = 200, so the balance is raised to
    // 500 to leave only the stock of 3 short; three gifts cost 150 and are in stock, so 100 leaves
    // only the points short.
    for (const Case &c : {Case{0, 1, 150, "请选择礼品"}, Case{1, 0, 150, "兑换数量必须大于0"},
                          Case{1, 4, 500, " 库存量不足"}, Case{1, 3, 100, "积分余额不足"}}) {
        CentConvertGiftExchange x = m.exchange(c.balance);
        x.ChooseGift(c.gift);
        x.SetAmount(c.amount);
        EXPECT_EQ(refusal([&] { x.Convert(); }), u(c.text)) << c.text;
    }
    // Points, exchange rows and stock all stand as before, so no refusal came after a partial
    // booking.
    EXPECT_DOUBLE_EQ(m.points(), 150);
    EXPECT_EQ(m.count(QStringLiteral("CentConvertGift")), 0);
    EXPECT_EQ(m.local(QStringLiteral("select decTotalAmount from Gift")).toDouble(), 3);
}

TEST(CardGifts, AnExchangeSpendsThePointsAndTheStock)
{
    PointsCard m;
    CentConvertGiftExchange x = m.exchange(150);
    // Choosing the gift sets one of it; more than the stock only warns.
    EXPECT_TRUE(x.ChooseGift(1).isEmpty());
    EXPECT_DOUBLE_EQ(x.Amount(), 1);
    EXPECT_DOUBLE_EQ(x.TotalCent(), 50);
    x.SetAmount(4);
    EXPECT_DOUBLE_EQ(x.TotalCent(), 200);
    // Choosing again judges the amount already set: 4 is more than the 3 in stock, and 200 points
    // are more than 150, so both warnings come back without an exception.
    EXPECT_EQ(x.ChooseGift(1), (QStringList{u(" 库存量不足"), u("积分余额不足")}));
    // Three gifts use up both limits exactly, 3 in stock and 3 x 50 = 150 points. Reaching a limit
    // is allowed; only passing it is refused.
    x.SetAmount(3);
    ASSERT_TRUE(x.Convert());
    EXPECT_DOUBLE_EQ(m.points(), 0);
    EXPECT_EQ(m.local(QStringLiteral("select decTotalAmount from Gift")).toDouble(), 0);
    EXPECT_EQ(m.local(QStringLiteral("select vhrMemberCardNO || '|' || decAmount || '|' || decTotalCent || '|' ||"
                                     " decCentSurplus || '|' || vhrCreateMan || '|' || dtmCreateTime from CentConvertGift"))
                  .toString(),
              u("8001|3.0|150.0|0.0|店长|2026-12-14 10:15:00"));
    // A second convert needs a new exchange.
    EXPECT_FALSE(x.Convert());
}

// The points of an exchange go under the key its run made, journalled
// before they are sent: an answer lost on the way (whether or not the
// server took the points) tells the cashier the outcome is unknown, and the
// same exchange tried again takes the points once and keeps one exchange.
TEST(CardGifts, AnExchangeWhoseAnswerIsLostTakesThePointsOnceWhenTriedAgain)
{
    // Two ways to lose an answer: a late one, where the server does take the points, and an HTTP
    // 502, where it does not. The client cannot tell them apart and must report the same unknown
    // outcome.
    for (const bool booked : {true, false}) {
        PointsCard m;
        m.svr->SetCallTimeoutMSec(kGiftTimeoutMSec);
        m.svr->SetReceiveTimeoutMSec(kGiftTimeoutMSec);
        m.main->script(QStringLiteral("CardCent_GenerateDescCentDetail"),
                       booked ? ScriptedAnswer::late(kGiftTimeoutMSec * 4) : ScriptedAnswer::httpError(502));
        CentConvertGiftExchange lost = m.exchange(150);
        lost.ChooseGift(1);
        lost.SetAmount(2);
        const QString said = refusal([&] { lost.Convert(); });
        EXPECT_TRUE(said.startsWith(u("积分兑换结果未知"))) << said.toStdString();
        // The late call may still be running on the server when the client gives up, so the
        // balance is polled. Two gifts cost 100, which leaves 50 if booked and 150 if not.
        ASSERT_TRUE(waitFor([&] { return m.points() == (booked ? 50 : 150); })) << booked;
        EXPECT_EQ(m.count(QStringLiteral("CentConvertGift")), 0);
        // The journal row stays behind although no exchange was written; it keeps the key for the
        // next attempt.
        EXPECT_EQ(m.count(QStringLiteral("CentConvertGiftJournal")), 1);

        // A new object with the same card, gift and amount, as after the cashier starts over. It
        // must pick up the journalled key, so the points end at 50 in both cases and the stock at
        // 3 - 2 = 1.
        CentConvertGiftExchange again = m.exchange(150);
        again.ChooseGift(1);
        again.SetAmount(2);
        ASSERT_TRUE(again.Convert()) << booked;
        EXPECT_DOUBLE_EQ(m.points(), 50) << booked;
        EXPECT_EQ(m.count(QStringLiteral("CentConvertGift")), 1);
        EXPECT_EQ(m.count(QStringLiteral("CentConvertGiftJournal")), 0);
        EXPECT_EQ(m.local(QStringLiteral("select decTotalAmount from Gift")).toDouble(), 1);
        QStringList keys;
        for (const auto &r : m.main->received(QStringLiteral("CardCent_GenerateDescCentDetail")))
            keys << r.arg(QStringLiteral("sBookingKey"));
        // Both attempts reached the server, and with one and the same key; that is how the second
        // can be recognised as a repeat.
        ASSERT_EQ(keys.size(), 2);
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys.first(), keys.last());

        // A refusal books nothing and holds no key: the next exchange is
        // one of its own.
        CentConvertGiftExchange short_ = m.exchange(150);
        short_.ChooseGift(1);
        short_.SetAmount(1);
        // Lowers the server's balance to 10 behind the exchange's back. The exchange still
        // believes in 150, so its own check lets the 50 points pass and the refusal comes from the
        // server, with a different text.
        m.main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("UPDATE SvrCards SET Cent=10 WHERE ID=?"));
            q.addBindValue(m.cardId);
            return q.exec();
        });
        EXPECT_EQ(refusal([&] { short_.Convert(); }), u("卡内积分不足"));
        EXPECT_EQ(m.count(QStringLiteral("CentConvertGiftJournal")), 0);
    }
}

TEST(CardPoints, AnEditBooksTheDifference)
{
    PointsCard m;
    struct Case
    {
        double from, to;
        bool booked;
        double after;
    };
    // The card holds 150; each case edits from what the list shows.
    for (const Case &c : {Case{150, 110, true, 110}, Case{110, 150, true, 150}, Case{150, 150, false, 150}}) {
        EXPECT_EQ(CardCentEditing::EditCent(*m.controller, m.cardId, QStringLiteral("8001"), u("金卡"), u("张三"), c.from, c.to),
                  c.booked);
        EXPECT_DOUBLE_EQ(m.points(), c.after) << c.from << "->" << c.to;
    }
}

TEST(CardPoints, OnlyOwnOrSharedCardsAreChanged)
{
    struct Case
    {
        int cardShop;
        const char *property;
        bool refused;
    };
    // An empty text means the change is allowed. With the same property "11", a card of the own
    // shop 12 passes and one of shop 15 is refused; for shop 15, "12" lets it through and an empty
    // property does not.
    for (const Case &c : {Case{12, "11", false}, Case{15, "12", false}, Case{15, "11", true}, Case{15, "", true}})
        EXPECT_EQ(!CardCentEditing::ForeignCardRefusal(12, c.cardShop, QString::fromLatin1(c.property)).isEmpty(), c.refused)
            << c.cardShop << c.property;
    EXPECT_EQ(CardCentEditing::ForeignCardRefusal(12, 15, QStringLiteral("11")), u("该会员卡不是本店卡,并且没有共享"));
}

} // namespace quellix::test
