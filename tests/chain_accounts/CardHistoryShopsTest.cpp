// The shops of a chain book on each other's cards: the card's history names
// the shop of every booking, the same bill code of two shops stays two
// bookings, a card's record names the shop that issued it, and the calls a
// shop replays after working offline are told apart from another shop's.
#include "AccountFixture.h"

#include "server/ChainScope.h"
#include "server/MemberServiceData.h"
#include "server/ShopSession.h"
#include "tests/testmain/TestText.h"

using namespace quellix;
using namespace quellix::test;

namespace {

class CardHistoryShops : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ServerStore &store = server().store();
        store.setValue(QStringLiteral("Shop.shop1.Name"), u("一号店"));
        ShopSession::addAccount(store, QStringLiteral("shop2"), QStringLiteral("pw2"));
        store.setValue(QStringLiteral("Shop.shop2.Name"), u("二号店"));
        store.setValue(QStringLiteral("Shop.shop2.HeadShop"), QStringLiteral("shop1"));
        // The second shop's own number, as the operator records it.
        ASSERT_TRUE(ChainScope::assignShop(store, 13, QStringLiteral("shop2")));
        second = std::make_unique<CallModule>(false);
        second->svr->SetWebAccount(QStringLiteral("shop2"), QStringLiteral("pw2"));
        second->startWith(QString(), server().baseUrl());
        second->svr->Login(Tdm_RemoteSvr::MainServer);
    }
    void TearDown() override
    {
        second.reset();
        AccountTest::TearDown();
    }

    static QDomDocument call(Tdm_RemoteSvr &svr, const QString &verb, std::initializer_list<std::pair<const char *, QString>> values)
    {
        QString params;
        for (const auto &[name, value] : values)
            Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
        return svr.CommonRemoteCallSync(verb, params, true);
    }
    // One consumption of 10 on card `c` replayed by the first shop, as the
    // mirror records it (bill 000001), under `key` (an earlier version's row
    // has none: its cell is left out); the server's detail id.
    QString replayOne(qint64 c, const QString &localId, const QString &key)
    {
        const QStringList names{QStringLiteral("intID"),        QStringLiteral("intCardID"),  QStringLiteral("intAccountID"),
                                QStringLiteral("intAction"),    QStringLiteral("decMoney"),   QStringLiteral("decTime"),
                                QStringLiteral("decFundMoney"), QStringLiteral("vhrBillCode"), QStringLiteral("vhrBookingKey")};
        const QStringList values{localId,            QString::number(c), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("10"),
                                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("000001"), key};
        QString fields, cells;
        for (int i = 0; i < names.size(); ++i) {
            fields += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(i).arg(names[i]);
            if (!values[i].isEmpty())
                cells += QStringLiteral("%1,%2,%3;").arg(i).arg(values[i].size()).arg(values[i]);
        }
        const QDomDocument reply = call(*m_remote->svr, QStringLiteral("localredu_remotecall"),
                                        {{"LocalReduCall", QStringLiteral("<LocalReduCall><RecordSet><Fields>%1</Fields><Records>"
                                                                          "<Record>%2</Record></Records></RecordSet></LocalReduCall>")
                                                               .arg(fields, cells)}});
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("True"))
            << reply.toString().toStdString();
        return reply.documentElement().firstChildElement(QStringLiteral("Call")).attribute(QStringLiteral("DetailID"));
    }
    // The rows of a card account's history as the history window gets them.
    QList<QHash<QString, QString>> history(qint64 accountId)
    {
        const QDomDocument reply =
            call(*m_remote->svr, QStringLiteral("card_getaccountdetails"), {{"AccountID", QString::number(accountId)}});
        bool ok = false;
        const auto rows = MemberServiceData::readRecordSet(reply.documentElement().firstChildElement(QStringLiteral("RecordSet")), &ok);
        EXPECT_TRUE(ok) << reply.toString().toStdString();
        return rows;
    }

    std::unique_ptr<CallModule> second;
};

} // namespace

TEST_F(CardHistoryShops, EveryBookingNamesItsShopAndOneCodeOfTwoShopsIsTwoBookings)
{
    const qint64 c = card(cardType(1), member(u("王芳")), 0, 0);
    call(*m_remote->svr, QStringLiteral("Card_MoneyAccountFund"),
         {{"CardID", QString::number(c)}, {"AccountMoney", QStringLiteral("100")}, {"FundMoney", QStringLiteral("100")},
          {"BillCode", QStringLiteral("000001")}});
    call(*second->svr, QStringLiteral("Card_MoneyAccountFund"),
         {{"CardID", QString::number(c)}, {"AccountMoney", QStringLiteral("50")}, {"FundMoney", QStringLiteral("50")},
          {"BillCode", QStringLiteral("000001")}});
    // A deposit of the member services' own verb names its shop too.
    const QString single = second->svr->Lease(Tdm_RemoteSvr::MainServer, Tdm_RemoteSvr::ServiceMemberCard)
                               ->Invoke(QStringLiteral("Member_AccountSufficient"),
                                        {SoapArg::integer(QStringLiteral("id"), int(c)), SoapArg::text(QStringLiteral("fMoney"), QStringLiteral("1")),
                                         SoapArg::text(QStringLiteral("fFundMoney"), QStringLiteral("0")),
                                         SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("000002"))});
    ASSERT_TRUE(single.contains(QStringLiteral("ADID"))) << single.toStdString();

    const auto rows = history(-(c * 10 + 1));
    ASSERT_EQ(rows.size(), 3);
    QStringList seen;
    for (const auto &r : rows)
        seen << r.value(QStringLiteral("vhrBillCode")) + QLatin1Char('@') + r.value(QStringLiteral("vhrShopName")) + QLatin1Char('=')
                    + r.value(QStringLiteral("decInMoney"));
    EXPECT_EQ(seen, (QStringList{u("000001@一号店=100"), u("000001@二号店=50"), u("000002@二号店=1")}));
    for (const auto &r : rows)
        EXPECT_NE(r.value(QStringLiteral("vhrShopName")), u("本店"));
}

// A card's record names the shop that issued it, in that shop and in the
// others; a shop the chain gave no name is named by its web account.
TEST_F(CardHistoryShops, ACardsRecordNamesTheShopThatIssuedIt)
{
    const qint64 type = cardType(1);
    const qint64 owner = member(u("赵六"));
    // Each shop issues under its own number.
    auto issue = [&](Tdm_RemoteSvr &svr, const QString &cardNo, int shop) {
        return svr.Lease(Tdm_RemoteSvr::MainServer, Tdm_RemoteSvr::ServiceMemberCard)
            ->Invoke(QStringLiteral("InsertMemberCardR"),
                          {SoapArg::text(QStringLiteral("membercardinfoxml"),
                                         QStringLiteral("<Data><CardNO Value=\"%1\"/><MemberID Value=\"%2\"/><CardTypeID Value=\"%3\"/>"
                                                        "<ShopID Value=\"%4\"/></Data>")
                                             .arg(cardNo)
                                             .arg(owner)
                                             .arg(type)
                                             .arg(shop)),
                           SoapArg::text(QStringLiteral("accountmoney"), QStringLiteral("0")), SoapArg::text(QStringLiteral("fundmoney"), QStringLiteral("0"))})
            .toLongLong();
    };
    const qint64 first = issue(*m_remote->svr, QStringLiteral("S1-0001"), 12);
    const qint64 other = issue(*second->svr, QStringLiteral("S2-0001"), 13);
    ASSERT_GT(first, 0);
    ASSERT_GT(other, 0);
    server().store().setValue(QStringLiteral("Shop.shop2.Name"), QString());
    for (Tdm_RemoteSvr *svr : {m_remote->svr.get(), second->svr.get()}) {
        auto shopOf = [&](qint64 id) {
            const QString xml = svr->Lease(Tdm_RemoteSvr::MainServer, Tdm_RemoteSvr::ServiceMemberCard)
                                    ->Invoke(QStringLiteral("GetMemberCardXMLString"),
                                            {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("id"), id)});
            bool ok = false;
            QDomDocument doc;
            doc.setContent(xml);
            const auto rows = MemberServiceData::readRecordSet(
                doc.documentElement().firstChildElement(QStringLiteral("Result")).firstChildElement(QStringLiteral("RecordSet")), &ok);
            return rows.isEmpty() ? QStringLiteral("?") : rows.first().value(QStringLiteral("ShopName"));
        };
        EXPECT_EQ(shopOf(first), u("一号店"));
        EXPECT_EQ(shopOf(other), QStringLiteral("shop2"));
    }
}

// Two shops replaying the calls they answered offline under the same local
// id and bill code: each shop's call is booked, once.
TEST_F(CardHistoryShops, TheSameLocalCallOfTwoShopsIsBookedForEach)
{
    const qint64 c = card(cardType(1), member(u("孙七")), 100, 100);
    // One consumption of 10 as the mirror records it: local id 1, bill 000001.
    const QStringList names{QStringLiteral("intID"),   QStringLiteral("intCardID"), QStringLiteral("intAccountID"),
                            QStringLiteral("intAction"), QStringLiteral("decMoney"), QStringLiteral("decTime"),
                            QStringLiteral("decFundMoney"), QStringLiteral("vhrBillCode")};
    const QStringList values{QStringLiteral("1"), QString::number(c), QStringLiteral("0"), QStringLiteral("1"),
                             QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("000001")};
    QString fields, cells;
    for (int i = 0; i < names.size(); ++i) {
        fields += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(i).arg(names[i]);
        cells += QStringLiteral("%1,%2,%3;").arg(i).arg(values[i].size()).arg(values[i]);
    }
    const QString calls = QStringLiteral("<LocalReduCall><RecordSet><Fields>%1</Fields><Records><Record>%2</Record>"
                                         "</Records></RecordSet></LocalReduCall>")
                              .arg(fields, cells);
    for (int pass = 0; pass < 2; ++pass)
        for (Tdm_RemoteSvr *svr : {m_remote->svr.get(), second->svr.get()}) {
            const QDomDocument reply = call(*svr, QStringLiteral("localredu_remotecall"), {{"LocalReduCall", calls}});
            EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("True"))
                << reply.toString().toStdString();
        }
    EXPECT_DOUBLE_EQ(cardMoney(c), 80);
    EXPECT_EQ(liveDetails(), 2);
}

// A consumption of 10 replayed by the first shop under its call's key. The
// second shop of the chain names its detail, alone or with that key, and
// the first shop names it alone or under another key: the booking stays.
// The first shop's take-back under the key gives it back once; an earlier
// version's call (no key) is still booked and taken back by its id, by the
// shop that replayed it alone.
TEST_F(CardHistoryShops, AReplayedCallIsTakenBackOnlyUnderItsKeyByItsOwnShop)
{
    const qint64 c = card(cardType(1), member(u("周八")), 100, 100);
    const auto replay = [&](const QString &localId, const QString &key) { return replayOne(c, localId, key); };
    const auto takeBack = [&](Tdm_RemoteSvr &svr, const QString &detail, const QString &key) {
        const QString item = QStringLiteral("<PayItem Mode=\"1\" PayMode=\"2\" DetailID=\"%1\"%2/>")
                                 .arg(detail, key.isEmpty() ? QString() : QStringLiteral(" BookingKey=\"%1\"").arg(key));
        // A refusal comes as the server's own words.
        try {
            return call(svr, QStringLiteral("Card_BatchPayCancel"),
                        {{"Data", QStringLiteral("<Data><PayItems>%1</PayItems></Data>").arg(item)}})
                       .documentElement()
                       .attribute(QStringLiteral("Succeed"))
                   == QStringLiteral("True");
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u("账户明细不是本单的记账，不能撤销"));
            return false;
        }
    };
    const QString key = QStringLiteral("0f3c9a6e21b84d7e9c55a1f0d2b7e4c3.1");
    const QString detail = replay(QStringLiteral("1"), key);
    ASSERT_DOUBLE_EQ(cardMoney(c), 90);
    EXPECT_FALSE(takeBack(*second->svr, detail, QString()));
    EXPECT_FALSE(takeBack(*second->svr, detail, key));
    EXPECT_FALSE(takeBack(*m_remote->svr, detail, QStringLiteral("5d1e0c7a9b3f4e2a8c6d4b2a0e9f7c5b.1")));
    // Its own shop naming the detail alone: on a restored server the id may
    // be another booking's.
    EXPECT_FALSE(takeBack(*m_remote->svr, detail, QString()));
    EXPECT_DOUBLE_EQ(cardMoney(c), 90);
    EXPECT_TRUE(takeBack(*m_remote->svr, detail, key));
    EXPECT_DOUBLE_EQ(cardMoney(c), 100);
    // An earlier version's row of another number: booked, taken back by id.
    const QString earlier = replay(QStringLiteral("2"), QString());
    EXPECT_EQ(replay(QStringLiteral("2"), QString()), earlier);
    EXPECT_DOUBLE_EQ(cardMoney(c), 90);
    EXPECT_FALSE(takeBack(*second->svr, earlier, QString()));
    EXPECT_DOUBLE_EQ(cardMoney(c), 90);
    EXPECT_TRUE(takeBack(*m_remote->svr, earlier, QString()));
    EXPECT_DOUBLE_EQ(cardMoney(c), 100);
}

// A store kept before replayed calls had keys: its calls are kept at the
// first replay after the upgrade, without a key, and a resend of one of
// them without a key is answered from it as before; a keyed call of the
// same numbers (a shop file restored from a backup) is booked.
TEST_F(CardHistoryShops, AnEarlierStoresReplayedCallsAreKeptAndStillKnownByTheirNumbers)
{
    const qint64 c = card(cardType(1), member(u("吴九")), 100, 100);
    // The table as the earlier server made it, holding one booked call.
    svrExec(QStringLiteral("CREATE TABLE SvrLocalReduCalls (ShopUser TEXT DEFAULT '', LocalID INTEGER, Action INTEGER,"
                           " CardID INTEGER, AccountID INTEGER, BillCode TEXT, DetailID INTEGER, SubFund REAL,"
                           " AccountMoney REAL, BookTime TEXT, UNIQUE (ShopUser, LocalID, Action, CardID, AccountID, BillCode))"));
    svrExec(QStringLiteral("INSERT INTO SvrLocalReduCalls (ShopUser, LocalID, Action, CardID, AccountID, BillCode, DetailID,"
                           " SubFund, AccountMoney, BookTime) VALUES ('shop1', 1, 1, ?, 0, '000001', 777, 0, 10, '2026-12-01 10:00:00')"),
            {c});
    EXPECT_EQ(replayOne(c, QStringLiteral("1"), QString()), QStringLiteral("777"));
    EXPECT_DOUBLE_EQ(cardMoney(c), 100);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT count(*) FROM SvrLocalReduCalls WHERE BookingKey IS NULL")).toInt(), 1);
    const QString keyed = replayOne(c, QStringLiteral("1"), QStringLiteral("7a0c4e2b9d1f4b3c8e6a2d0f9b7c5e31.1"));
    EXPECT_NE(keyed, QStringLiteral("777"));
    EXPECT_DOUBLE_EQ(cardMoney(c), 90);
    // Its key answers it again; the earlier row its numbers still.
    EXPECT_EQ(replayOne(c, QStringLiteral("2"), QStringLiteral("7a0c4e2b9d1f4b3c8e6a2d0f9b7c5e31.1")), keyed);
    EXPECT_EQ(replayOne(c, QStringLiteral("1"), QString()), QStringLiteral("777"));
    EXPECT_DOUBLE_EQ(cardMoney(c), 90);
}
