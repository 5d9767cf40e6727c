/*
 * Exercises how the card manager binds a card, answers questions about its accounts from what the
 * bind fetched, and moves uses between the card's money and a time account. SetUp puts one card
 * with several accounts and a package on the test server; tests that ask about bound data call
 * BindCard first. With enableacnewstyle set, those questions must cost no further remote call.
 * Without it a list of time items is kept, and a move of uses refreshes it.
 */
#include "AccountFixture.h"

#include "core/data/Tvx_XMLTools.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// The rows of the RecordSet under a document's root, as item ids.
QList<int> itemIds(const QDomDocument &doc, const char *field = "intItemID")
{
    // The table has no columns until the field list is read, so that step comes before the rows.
    // Row order is kept, which lets callers compare whole lists.
    MemTable t;
    const QDomElement set = doc.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    Tvx_XMLTools::DefineFieldsFromXml(set, t);
    Tvx_XMLTools::LoadDataSetFromXml(set, t);
    QList<int> ids;
    for (int r = 0; r < t.rowCount(); ++r)
        ids << t.valueAt(r, t.fieldIndex(QString::fromLatin1(field))).toInt();
    return ids;
}

} // namespace

// The card mixes what the two styles treat differently: time accounts inside and outside package
// 7, an item with no local product, and two accounts that carry no item.
class BoundCardTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m_db->exec(QStringLiteral("insert into ProductItem (intID, vhrName) values (11, ?), (12, ?)"), {text("洗发"), text("护理")});
        // The server knows items by global numbers: 501 stands for the shop's item 11 and 502 for
        // item 12. Number 999 below gets no such pair, which makes its account unknown here.
        globalKey(11, 501);
        globalKey(12, 502);
        c = card(cardType(3), 0, 100, 100, 8);
        // Holds 60 in money and 3 uses outside a package; the next account holds 200 and 5 uses
        // inside package 7.
        single = account(c, 3, 501, 0, 60, 60, 3);
        packaged = account(c, 3, 502, 7, 200, 180, 5);
        account(c, 3, 999, 7, 10, 10, 1); // an item this shop does not know
        extra = account(c, 4, 0, 0, 40, 40, 0, 2);
        present = account(c, 6, 0, 0, 25, 0, 0, -2);
        svrExec(QStringLiteral("INSERT INTO SvrCardPackages (ID, CardID, PackageItemID, Status, BillCode) VALUES (7, ?, 600, 0, 'S7')"),
                {c});
    }
    qint64 c = 0, single = 0, packaged = 0, extra = 0, present = 0;
};

TEST_F(BoundCardTest, NewStyleKeepsTheAccountsAndAnswersPackagesFromMemory)
{
    // Set before BindCard so that the bind itself runs in the new style.
    m_common.runParams.insert(QStringLiteral("enableacnewstyle"), QStringLiteral("True"));
    mgr->BindCard(int(c));
    EXPECT_EQ(sentArgs(QStringLiteral("card_getavailablecardsynthesisdata")),
              QStringLiteral("cardid=%1;getcardtypetimeitemtimerateset=false;getpackageset=true").arg(c));
    EXPECT_TRUE(m_common.logged.contains(text("绑定会员卡准备会员卡数据 会员卡ID：") + QString::number(c)));
    // Taken after the bind, so the equal count further down shows that the item, extra account and
    // package answers in between went without a remote call.
    const int calls = server().receivedCount(QStringLiteral("CommonRemoteCall"));

    struct Case
    {
        int package;
        QList<int> items;
    };
    // Package -1 asks for the time accounts of the whole card, 0 for those outside a package, 7
    // for that package. The account of item 999 is kept under item id 0, so 7 gives {12, 0}.
    for (const Case &k : {Case{-1, {11, 12, 0}}, Case{0, {11}}, Case{7, {12, 0}}})
        EXPECT_EQ(itemIds(mgr->GetPackageTimeItemsXML(int(c), k.package)), k.items) << k.package;
    const QDomDocument all = mgr->GetPackageTimeItemsXML(int(c), -1);
    EXPECT_TRUE(all.toString().contains(text("[该项目不可用]")));
    EXPECT_TRUE(all.toString().contains(text("洗发")));

    const QDomDocument extras = mgr->GetBoundCardExtraAccounts(int(c));
    // A row with account id 0 comes ahead of the two accounts without an item, so code reading
    // this set must not take its first row for one of them.
    EXPECT_EQ(itemIds(extras, "intAccountID"), (QList<int>{0, int(extra), int(present)}));
    const QDomElement fields = extras.documentElement().firstChildElement(QStringLiteral("RecordSet")).firstChildElement(QStringLiteral("Fields"));
    QStringList names;
    for (QDomElement f = fields.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        names << f.attribute(QStringLiteral("Name"));
    // The listed fields in the order of the data set, under their written names.
    EXPECT_EQ(names, (QStringList{QStringLiteral("decMoneySurplus"), QStringLiteral("intAccountID"), QStringLiteral("vhrCode"),
                                  QStringLiteral("vhrName"), QStringLiteral("intStatus"), QStringLiteral("intACateID"),
                                  QStringLiteral("dtmCreateTime"), QStringLiteral("dtmLifeLimitDate")}));

    const QDomDocument packages = mgr->GetBoundCardPackageSet(int(c));
    EXPECT_EQ(packages.documentElement().firstChildElement().tagName(), QStringLiteral("PackageSet"));
    EXPECT_TRUE(packages.toString().contains(QStringLiteral("S7")));
    EXPECT_EQ(server().receivedCount(QStringLiteral("CommonRemoteCall")), calls);

    // A card id other than the bound one raises instead of giving an empty set.
    for (auto call : {std::function<void()>([&] { mgr->GetBoundCardPackageSet(int(c) + 1); }),
                      std::function<void()>([&] { mgr->GetBoundCardExtraAccounts(int(c) + 1); })})
        EXPECT_EQ(raised(call), text("调用的卡事先未绑定"));
    EXPECT_EQ(raised([&] { mgr->GetPackageTimeItemsXML(int(c) + 1, -1); }), text("该卡未提前绑定不能做本操作"));
    // After the release even the card that was bound is refused, until it is bound again.
    mgr->ReleaseBoundCard(int(c));
    EXPECT_EQ(mgr->BoundCardID(), 0);
    EXPECT_EQ(raised([&] { mgr->GetPackageTimeItemsXML(int(c), -1); }), text("该卡未提前绑定不能做本操作"));
}

TEST_F(BoundCardTest, OldStyleListsOnlyItemsThisShopKnows)
{
    mgr->BindCard(int(c));
    EXPECT_TRUE(mgr->IsBoundTimeItem(11));
    EXPECT_TRUE(mgr->IsBoundTimeItem(12));
    // The account of item 999 must not pass for item 0, the id the new style reports it under.
    EXPECT_FALSE(mgr->IsBoundTimeItem(0));
    const auto list = mgr->CopyBoundTimeItems();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->lines.size(), 2);
    EXPECT_EQ(list->lines[0], QStringLiteral("intpackageid=0;intaccountid=%1;inttimecardpayitemid=11;vhrpayitem=;"
                                             "decsurplustime=3;decvalidsurplustime=3;decsurplusmoney=60;decvalidsurplusmoney=60")
                                  .arg(single));
    // Package 7 also holds item 999; here it is left out, where the new style gives {12, 0}.
    EXPECT_EQ(itemIds(mgr->GetPackageTimeItemsXML(int(c), 7)), QList<int>{12});

    // A deposit re-binds the card so the list shows the new balances.
    mgr->TimeItemsTimeChange(int(c), {line({{"ItemID", QStringLiteral("501")}, {"ItemGUID", QStringLiteral("G000000000000001")},
                                            {"Time", QStringLiteral("2")}, {"AccountMoney", QStringLiteral("40")}})});
    // 3 uses plus 2 make 5. The 40 leaves the card's money (100 to 60) and lands in the time
    // account (60 to 100).
    EXPECT_TRUE(mgr->CopyBoundTimeItems()->lines[0].contains(QStringLiteral("decsurplustime=5")));
    EXPECT_EQ(cardMoney(c), 60);
    EXPECT_EQ(accountMoney(single), 100);
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_TimeItemsTimeChange_2")), "Data"),
              QStringLiteral("<?xml version='1.0' encoding='GB2312'?><Data><ChangeItems><ChangeItem PackageID=\"0\" "
                             "ItemID=\"501\" ItemGUID=\"G000000000000001\" Time=\"2\" AccountMoney=\"40\"/></ChangeItems></Data>"));
    // The card has 60 left, so a move of 61 is refused.
    EXPECT_EQ(raised([&] {
                  mgr->TimeItemsTimeChange(int(c), {line({{"ItemID", QStringLiteral("501")}, {"ItemGUID", QStringLiteral("G000000000000001")},
                                                          {"Time", QStringLiteral("1")}, {"AccountMoney", QStringLiteral("61")}})});
              }),
              text("在服务端执行请求失败: 卡内余额不足"));

    // A cleared cache gives no list at all, which is not the same as a list without lines.
    mgr->ClearCache();
    EXPECT_FALSE(mgr->CopyBoundTimeItems().has_value());
    EXPECT_FALSE(mgr->IsBoundTimeItem(11));
}

// A move of uses sent under its run's key books once: sent again (its
// answer was lost on the way) it is answered as the first and moves nothing
// more; another move under that key, of other lines or more of them, is
// refused and moves nothing.
TEST_F(BoundCardTest, AMoveOfUsesSentAgainUnderItsKeyMovesOnce)
{
    const auto move = [&](const char *time, const char *money) {
        return line({{"ItemID", QStringLiteral("501")}, {"ItemGUID", QStringLiteral("G000000000000001")},
                      {"Time", QString::fromLatin1(time)}, {"AccountMoney", QString::fromLatin1(money)}});
    };
    mgr->TimeItemsTimeChange(int(c), {move("2", "40")}, QStringLiteral("MOVEKEY.1"));
    EXPECT_EQ(cardMoney(c), 60);
    EXPECT_EQ(accountMoney(single), 100);
    mgr->TimeItemsTimeChange(int(c), {move("2", "40")}, QStringLiteral("MOVEKEY.1"));
    EXPECT_EQ(cardMoney(c), 60);
    EXPECT_EQ(accountMoney(single), 100);
    EXPECT_EQ(param(sentArgs(QStringLiteral("Card_TimeItemsTimeChange_2")), "BookingKey"), QStringLiteral("MOVEKEY.1"));
    // The first list changes the numbers; the second repeats the booked line and adds one, so a
    // match on the first line alone must not count as the same move.
    for (const QStringList &other : {QStringList{move("1", "20")}, QStringList{move("2", "40"), move("1", "20")}})
        EXPECT_EQ(raised([&] { mgr->TimeItemsTimeChange(int(c), other, QStringLiteral("MOVEKEY.1")); }),
                  text("在服务端执行请求失败: 记账标识已被其他记账使用，本次结算未记账"));
    EXPECT_EQ(cardMoney(c), 60);
    EXPECT_EQ(accountMoney(single), 100);
    // A move of its own, under its own key.
    mgr->TimeItemsTimeChange(int(c), {move("1", "20")}, QStringLiteral("MOVEKEY.2"));
    EXPECT_EQ(cardMoney(c), 40);
    EXPECT_EQ(accountMoney(single), 120);
}
