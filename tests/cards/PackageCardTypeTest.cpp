/*
 * Drives PackageCardType through its editing cycle: load a type, edit the base row and the time
 * items, save, and load again. Posting a row is what recomputes the derived opening amounts and
 * raises the negative-value refusals, so the tests post before they read results. Candidates() and
 * Items() work as a pair: adding an item takes it out of the candidates, and removing it gives it
 * back. The constructor's second argument selects the new style (true) or the old one (false), and
 * the tests pin where the two differ. Saved types are checked both in the uploaded document and by
 * loading them back from the server.
 */
#include "CardTypeFixture.h"

#include "cards/PackageCardType.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"

using namespace quellix;
using test::CardTypeTest;

namespace {

// Returns the message of the Exception that work throws, or an empty string when it finishes
// normally. A comparison with an expected message therefore also fails when nothing was raised.
// Exceptions of other types pass through to the test.
QString raised(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// Searches by item id because a position in Candidates() does not last: adding an item shortens
// the list. Look the index up again before each AddItem. The result is -1 when the item is not on
// offer, which the tests use to check for absence.
int candidateOf(const PackageCardType &p, int itemId)
{
    for (int i = 0; i < p.Candidates().size(); ++i)
        if (p.Candidates()[i].itemId == itemId)
            return i;
    return -1;
}

// Writes the values inside one edit and posts once, so the checks and sums made on posting see the
// whole set. If the post is refused, the exception leaves from here with the edit still open, and
// the caller has to cancel it.
void setBase(PackageCardType &p, const QList<QPair<QString, QVariant>> &values)
{
    MemTable &b = p.Base();
    b.edit();
    for (const auto &v : values)
        b.setValue(v.first, v.second);
    b.post();
}

} // namespace

TEST_F(CardTypeTest, OpeningAmountsWithAndWithoutTheIndependentPresentAccount)
{
    // With 1000 deposited and 200 presented, the flag decides where the present goes. Without it
    // the total is 1000 + 200 = 1200 and no separate present remains. With it the total stays at
    // 1000 and the 200 is held apart. The item takes 200 in both cases, which leaves 1200 - 200 =
    // 1000 or 1000 - 200 = 800.
    const struct
    {
        bool alone;
        double total, present, money;
    } cases[] = {{false, 1200, 0, 1000}, {true, 1000, 200, 800}};
    for (const auto &c : cases) {
        PackageCardType p(services, true);
        p.Load(0);
        setBase(p, {{"decOpenCardSaveingMoney", 1000.0}, {"decOpenCardPresentMoney", 200.0}});
        p.SetBoolTwin(QStringLiteral("bitAlonePresent"), c.alone);
        p.AddItem(candidateOf(p, 2));
        MemTable &items = p.Items();
        items.edit();
        items.setValue(QStringLiteral("fTime"), 10.0);
        items.setValue(QStringLiteral("fMoney"), 500.0);
        items.setValue(QStringLiteral("decDefaultTime"), 4.0);
        items.post();
        // One use costs 500 / 10 = 50, so the 4 default uses take 50 x 4 = 200 of the opening
        // money.
        EXPECT_DOUBLE_EQ(items.asFloat(QStringLiteral("decAccountMoney")), 200.0);
        EXPECT_DOUBLE_EQ(p.Base().asFloat(QStringLiteral("decOpenCardAccountTotalMoney")), c.total);
        EXPECT_DOUBLE_EQ(p.Base().asFloat(QStringLiteral("decPresentMoney")), c.present);
        EXPECT_DOUBLE_EQ(p.Base().asFloat(QStringLiteral("decOpenCardSaveingMoney2")), c.money);
    }
}

TEST_F(CardTypeTest, PackageChecksStopTheSaveWithTheirMessages)
{
    PackageCardType p(services, true);
    p.Load(0);
    EXPECT_EQ(p.Base().asString(QStringLiteral("vhrCode")), QStringLiteral("01"));
    // Each row passes the checks before the one it aims at, so the table also fixes their order:
    // code empty, code not numeric, name empty, deposit too small. The first three rows have a
    // deposit of 0, which would fail the last check too, yet the code or name message must win. In
    // the last row 100 - 114 = -14 is left.
    const struct
    {
        QString code, name;
        double paid;
        const char *message;
    } cases[] = {{"   ", "金卡", 0, "卡类型编号不能为空"},
                 {"12A", "金卡", 0, "卡类型编号不能含数字以外的字符"},
                 {"12", " ", 0, "卡类型名称不能为空"},
                 {"12", "金卡", 100, "开卡储值账户存款额不能小于 0,请对开卡存款总额做相应调整"}};
    p.AddItem(candidateOf(p, 1));
    MemTable &items = p.Items();
    items.edit();
    items.setValue(QStringLiteral("decDefaultTime"), 3.0); // 3 x 38 = 114 > 100
    items.post();
    for (const auto &c : cases) {
        setBase(p, {{"vhrCode", c.code}, {"vhrName", c.name}, {"decOpenCardSaveingMoney", c.paid}});
        EXPECT_EQ(raised([&] { p.SaveCardType(); }), QString::fromUtf8(c.message)) << c.code.toStdString();
    }
    // The four refusals came before anything was sent to the server.
    EXPECT_TRUE(sentData(QStringLiteral("cardtype_updateinfo")).isEmpty());
    // The new style refuses a negative value on posting the base row.
    EXPECT_EQ(raised([&] { setBase(p, {{"decJFRate", -1.0}}); }), QStringLiteral("积分比不能小于0"));
    // The refused post leaves the base row in edit with the bad value; cancelling restores it
    // before the items are tried.
    p.Base().cancel();
    items.edit();
    items.setValue(QStringLiteral("fTime"), -1.0);
    EXPECT_EQ(raised([&] { items.post(); }), QStringLiteral("项目次数比次数不能小于 0"));
    items.cancel();
}

TEST_F(CardTypeTest, AnItemWithAPriceStartsAtOneUseAndPackageItemsOnlyInTheOldStyle)
{
    PackageCardType p(services, true);
    p.Load(0);
    // Item 3 is offered in the old style alone; the last lines of this test find it there.
    EXPECT_EQ(candidateOf(p, 3), -1);
    p.AddItem(candidateOf(p, 1));
    EXPECT_DOUBLE_EQ(p.Items().asFloat(QStringLiteral("fTime")), 1.0);
    EXPECT_DOUBLE_EQ(p.Items().asFloat(QStringLiteral("fMoney")), 38.0);
    p.AddItem(candidateOf(p, 2));
    // Item 2 has no price to start from, so its number of uses stays null instead of becoming 1.
    EXPECT_TRUE(p.Items().isNull(QStringLiteral("fTime")));
    EXPECT_EQ(p.Items().asInteger(QStringLiteral("intIndex")), 2);
    EXPECT_EQ(candidateOf(p, 1), -1);
    // RemoveCurrentItem works on the current row, which is item 2 just after it was added. Moving
    // to row 0 makes item 1 the one removed.
    p.Items().moveTo(0);
    p.RemoveCurrentItem();
    EXPECT_GE(candidateOf(p, 1), 0);
    // The remaining row is renumbered from 2 to 1, so the index stays without gaps.
    EXPECT_EQ(p.Items().asInteger(QStringLiteral("intIndex")), 1);

    PackageCardType old(services, false);
    old.Load(0);
    EXPECT_GE(candidateOf(old, 3), 0);
}

TEST_F(CardTypeTest, PackageTypeRoundTripThroughTheServer)
{
    PackageCardType p(services, true);
    p.Load(0);
    setBase(p, {{"vhrName", QStringLiteral("护理套餐卡")}, {"decOpenCardSaveingMoney", 1000.0},
                {"decOpenCardPresentMoney", 200.0}, {"decOpenCardPresentCent", 50.0}, {"decJFRate", 80.0}});
    p.SetBoolTwin(QStringLiteral("bitAlonePresent"), true);
    p.SetBoolTwin(QStringLiteral("bitCanFundAgain"), false);
    p.AddItem(candidateOf(p, 1));
    p.Items().edit();
    p.Items().setValue(QStringLiteral("decDefaultTime"), 5.0);
    p.Items().post();
    p.SaveCardType();
    const int id = p.CardTypeID();
    ASSERT_GT(id, 0);
    // Item 1 has no global key yet, so saving the type uploads the item first to get one.
    EXPECT_EQ(uploaded, QList<int>{1});

    // The document: Data with the type's id, the base record in the order the
    // server reads it, and the time items.
    const QDomDocument doc = Tvx_XMLTools::ParseXml(sentData(QStringLiteral("cardtype_updateinfo")));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Data"));
    // A type not yet saved goes out with id 0; the server's answer supplies the id that
    // CardTypeID() gives afterwards.
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("CardTypeID")), QStringLiteral("0"));
    QStringList names;
    for (QDomElement f = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/CardType/RecordSet/Fields"), false).firstChildElement();
         !f.isNull(); f = f.nextSiblingElement())
        names << f.attribute(QStringLiteral("Name"));
    EXPECT_EQ(names, (QStringList{"vhrCode", "vhrName", "decDiscount", "intShowNO", "vhrRemark", "decJFRate", "intSaleType",
                                  "decOpenCardSaveingMoney", "decOpenCardPresentMoney", "decAccountMinimumMoney", "intLifeDays",
                                  "decGainMoneyRote", "intServiceChargeCycle", "decServiceChargePrice", "intAddCentToParentCard",
                                  "intDeductSChargeMode", "intAlonePresent", "decOpenCardPresentCent", "intCanFundAgain"}));
    names.clear();
    for (QDomElement f = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/TimeItemSet/RecordSet/Fields"), false).firstChildElement();
         !f.isNull(); f = f.nextSiblingElement())
        names << f.attribute(QStringLiteral("Name"));
    EXPECT_EQ(names, (QStringList{"decTime", "decMoney", "intID", "decDefaultTime", "intItemID"}));

    PackageCardType back(services, true);
    back.Load(id);
    const MemTable &b = back.Base();
    EXPECT_EQ(b.asString(QStringLiteral("vhrName")), QStringLiteral("护理套餐卡"));
    EXPECT_EQ(b.asString(QStringLiteral("vhrCode")), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(b.asFloat(QStringLiteral("decOpenCardSaveingMoney")), 1000.0);
    EXPECT_DOUBLE_EQ(b.asFloat(QStringLiteral("decOpenCardPresentMoney")), 200.0);
    EXPECT_DOUBLE_EQ(b.asFloat(QStringLiteral("decOpenCardPresentCent")), 50.0);
    EXPECT_DOUBLE_EQ(b.asFloat(QStringLiteral("decJFRate")), 80.0);
    EXPECT_TRUE(b.asBoolean(QStringLiteral("bitAlonePresent")));
    EXPECT_FALSE(b.asBoolean(QStringLiteral("bitCanFundAgain")));
    EXPECT_EQ(b.asInteger(QStringLiteral("intReadOnly")), 0);
    // The present is held apart, so it does not add to the sum: 1000 - 190 = 810.
    EXPECT_DOUBLE_EQ(b.asFloat(QStringLiteral("decOpenCardSaveingMoney2")), 1000.0 - 5 * 38.0);
    ASSERT_EQ(back.Items().rowCount(), 1);
    // The server knows the item by the id its upload gave; without a key of
    // its own here the shop shows it as missing.
    EXPECT_EQ(back.Items().asInteger(QStringLiteral("intItemGlobalID")), 1001);
    EXPECT_EQ(back.Items().asString(QStringLiteral("vhrItemName")), QStringLiteral("[本店无此项目]"));

    // Removing and adding the item again sends it as a new row; the old
    // style keeps renewal deposits off.
    PackageCardType old(services, false);
    old.Load(id);
    old.Items().first();
    old.RemoveCurrentItem();
    // Ties local item 1 to global key 1001, the key its upload received. It must be in place
    // before the item is added and saved again, so that the item goes out under the key the server
    // already knows.
    db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, 1, 1001)"));
    old.AddItem(candidateOf(old, 1));
    old.SaveCardType();
    const QDomDocument second = Tvx_XMLTools::ParseXml(sentData(QStringLiteral("cardtype_updateinfo")));
    EXPECT_EQ(second.documentElement().attribute(QStringLiteral("CardTypeID")), QString::number(id));
    EXPECT_FALSE(sentData(QStringLiteral("cardtype_updateinfo")).contains(QStringLiteral("intAlonePresent")));
    // A cell is written as index, length and value. Index 2 is intID in the field order checked
    // above, and length -1 with no value marks it as null, so the server gets the row without an
    // id and takes it as new.
    EXPECT_TRUE(Tvx_XMLTools::GetNodeByPath(second, QStringLiteral("/TimeItemSet/RecordSet/Records/Record"), false)
                    .text()
                    .contains(QStringLiteral("2,-1,;")));
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT CanFundAgain FROM SvrCardTypes WHERE ID=?"), {id}).toInt(), 0);

    // Another shop's type loads read-only and is never saved.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET ShopID=99 WHERE ID=?"), {id});
    // A fresh object is needed because the owner is read while loading; the objects above were
    // loaded when the type still belonged to this shop.
    PackageCardType foreign(services, true);
    foreign.Load(id);
    EXPECT_TRUE(foreign.ReadOnly());
    EXPECT_EQ(raised([&] { foreign.SaveCardType(); }), QStringLiteral("该卡类型不是本店建立的，不能修改"));
}
