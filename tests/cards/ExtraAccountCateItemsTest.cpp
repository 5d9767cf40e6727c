/*
 * Checks which items an extra account may pay for and at what price, running ExtraAccountCateItems
 * against a database file. For each test the fixture copies an upgraded database into a temporary
 * directory, fills in a small shop and makes the object under test on that connection. The tests
 * add rules or prices through the object and read them back through its own queries, counting rows
 * of the price table directly where storage matters. Rules and prices belong to an account
 * category, so different category numbers keep data apart.
 */
#include "cards/ExtraAccountCateItems.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quellix::test {

namespace {

// A shop with two service categories (hair 301, face 302) and one product
// category (401): services H1, H2 (hair), F1 (face), a stopped service S9
// (hair) and the product P1.
class ExtraAccountItemsTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: items goes before the connection it was made from,
    // and the directory is removed last.
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<ExtraAccountCateItems> items;
    using X = ExtraAccountCateItems;

    void SetUp() override
    {
        const QString file = dir.path() + QStringLiteral("/QuellixDB.db");
        const QString failure = copyUpgradedDatabase(file);
        db = std::make_unique<DbConnection>(DbSettings{file, 200}, QStringLiteral("extra-accounts"));
        db->open();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Categories hang under parent 3 for services and parent 4 for products; 501 is the unit.
        // ProductItem below refers to these ids.
        db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values "
                                "(301, 3, '01', ?), (302, 3, '02', ?), (401, 4, '01', ?), (501, 0, 'U1', ?)"),
                 {u("美发"), u("美容"), u("洗护"), u("次")});
        db->exec(QStringLiteral("insert into ProductItem (intID, intDataType, vhrCode, vhrName, intProItemType, intUnit, "
                                "decOutPrice, bitIsStop) values (1, 0, 'H1', ?, 301, 501, 50, 0), (2, 0, 'H2', ?, 301, 501, 80, 0), "
                                "(3, 0, 'F1', ?, 302, 501, 120, 0), (4, 0, 'S9', ?, 301, 501, 10, 1), (5, 1, 'P1', ?, 401, 501, 30, 0)"),
                 {u("剪发"), u("烫发"), u("洁面"), u("停用项目"), u("洗发水")});
        items = std::make_unique<ExtraAccountCateItems>(*db);
    }
    // Keeps the order of PayableItems, so comparisons check order too: F1 comes before H1 although
    // it was inserted third. With dataType -1 both services and products are listed.
    QStringList codes(int cate, int dataType = -1)
    {
        QStringList out;
        for (const X::PayableItem &i : items->PayableItems(cate, dataType))
            out << i.code;
        return out;
    }
    QStringList ruleTexts(int cate, X::RuleType type)
    {
        QStringList out;
        for (const X::Rule &r : items->Rules(cate, type))
            out << r.text;
        return out;
    }
};

} // namespace

TEST_F(ExtraAccountItemsTest, AllowedAndForbiddenRulesDecideThePayableItems)
{
    struct Rule
    {
        X::RuleType type;
        X::RuleKind kind;
        int id;
    };
    struct Case
    {
        const char *name;
        QList<Rule> rules;
        QStringList payable;
    };
    // A DataType rule counts services as 1 and products as 2, while ProductItem stores 0 and 1.
    // Forbidden rules are taken off what the allowed ones give: in "services but not hair" the
    // first rule admits H1, H2 and F1, forbidding 301 removes H1 and H2, and F1 stays. Without an
    // allowed rule nothing is payable, and the stopped S9 stays out even when named.
    const QList<Case> cases{
        {"no rule", {}, {}},
        {"every item", {{X::Allowed, X::AllItems, 1}}, {"F1", "H1", "H2", "P1"}},
        {"services but not hair", {{X::Allowed, X::DataType, 1}, {X::Forbidden, X::ItemCategory, 301}}, {"F1"}},
        {"products", {{X::Allowed, X::DataType, 2}}, {"P1"}},
        {"one category and one item", {{X::Allowed, X::ItemCategory, 301}, {X::Allowed, X::OneItem, 5}}, {"H1", "H2", "P1"}},
        {"only forbidden rules", {{X::Forbidden, X::OneItem, 1}}, {}},
        {"every item but one", {{X::Allowed, X::AllItems, 1}, {X::Forbidden, X::OneItem, 2}}, {"F1", "H1", "P1"}},
        {"a stopped item allowed alone", {{X::Allowed, X::OneItem, 4}}, {}},
        // Only the narrower kinds forbid: "every item" there would shut the account.
        {"every item forbidden", {{X::Allowed, X::DataType, 2}, {X::Forbidden, X::AllItems, 1}}, {"P1"}},
    };
    int cate = 10;
    for (const Case &c : cases) {
        // Rules stay stored between cases, so each case takes its own category, 11 to 19; the 50
        // used below lies outside that range.
        ++cate;
        for (const Rule &r : c.rules)
            items->AddRule(cate, r.type, r.kind, r.id);
        EXPECT_EQ(codes(cate), c.payable) << c.name;
    }
    // Narrowed to one data type, with what the price editor shows of each item.
    items->AddRule(50, X::Allowed, X::AllItems, 1);
    // This argument is the item's own intDataType, 0 or 1, not the number a DataType rule uses.
    EXPECT_EQ(codes(50, 0), (QStringList{"F1", "H1", "H2"}));
    EXPECT_EQ(codes(50, 1), QStringList{"P1"});
    // On an empty list value(0) gives a default item, so a missing P1 shows as failed comparisons,
    // not as an access out of range.
    const X::PayableItem p = items->PayableItems(50, 1).value(0);
    EXPECT_EQ(p.categoryName, u("洗护"));
    EXPECT_EQ(p.unit, u("次"));
}

TEST_F(ExtraAccountItemsTest, ARuleIsKeptOnceAndShownByItsKind)
{
    EXPECT_TRUE(items->AddRule(7, X::Allowed, X::DataType, 2));
    EXPECT_FALSE(items->AddRule(7, X::Allowed, X::DataType, 2));
    // The other side is a list of its own.
    EXPECT_TRUE(items->AddRule(7, X::Forbidden, X::DataType, 2));
    items->AddRule(7, X::Allowed, X::AllItems, 1);
    items->AddRule(7, X::Allowed, X::DataType, 1);
    items->AddRule(7, X::Allowed, X::ItemCategory, 302);
    items->AddRule(7, X::Allowed, X::ItemCategory, 401);
    items->AddRule(7, X::Allowed, X::OneItem, 1);
    items->AddRule(7, X::Allowed, X::OneItem, 4);
    // Rules are listed in the order they were added. A category is prefixed by its parent's side,
    // 302 as 服务 and 401 as 产品, and the rule for stopped item 4 stays listed with a text that it is
    // unavailable.
    EXPECT_EQ(ruleTexts(7, X::Allowed), (QStringList{u("<全部产品项目>"), u("<全部项目>"), u("<全部服务项目>"), u("[服务) 美容]"),
                                                     u("[产品) 洗护]"), u("剪发"), u("(该项目不可用)")}));
    EXPECT_EQ(ruleTexts(7, X::Forbidden), QStringList{u("<全部产品项目>")});
    items->DeleteRule(items->Rules(7, X::Allowed).first().id);
    EXPECT_EQ(items->Rules(7, X::Allowed).size(), 6);
    items->ClearRules(7, X::Allowed);
    EXPECT_TRUE(items->Rules(7, X::Allowed).isEmpty());
    EXPECT_EQ(items->Rules(7, X::Forbidden).size(), 1);
}

TEST_F(ExtraAccountItemsTest, PricesAndDiscountsExcludeEachOther)
{
    db->exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, decPrice) values (1, 2, 1, 45)"));
    struct Case
    {
        const char *what;
        std::function<void()> step;
        std::optional<double> price, discount;
        int rows;
    };
    // The steps share one row and depend on their order: price 0 gives way to discount 100, that
    // to price 38.5, and clearing 38.5 leaves no value and so no row. std::optional keeps a price
    // of 0 apart from no price.
    const QList<Case> cases{
        {"price 0 is a price", [&] { items->SetPrice(9, 2, 1, 0.0); }, 0.0, std::nullopt, 1},
        {"a discount removes the price", [&] { items->SetDiscount(9, 2, 1, 100.0); }, std::nullopt, 100.0, 1},
        {"a price removes the discount", [&] { items->SetPrice(9, 2, 1, 38.5); }, 38.5, std::nullopt, 1},
        {"clearing the only value deletes the row", [&] { items->SetPrice(9, 2, 1, std::nullopt); }, std::nullopt, std::nullopt, 0},
        {"a discount alone", [&] { items->SetDiscount(9, 2, 1, 85.0); }, std::nullopt, 85.0, 1},
        {"clearing a missing price keeps the discount", [&] { items->SetPrice(9, 2, 1, std::nullopt); }, std::nullopt, 85.0, 1},
    };
    for (const Case &c : cases) {
        c.step();
        const X::ItemPrice p = items->Price(9, 2, 1);
        EXPECT_EQ(p.price, c.price) << c.what;
        EXPECT_EQ(p.discount, c.discount) << c.what;
        // The base price comes from Item_PriceSet and must stay 45 whatever the account's own
        // price or discount is.
        EXPECT_DOUBLE_EQ(p.basePrice, 45) << c.what;
        QSqlQuery n = db->query(QStringLiteral("select count(*) from Card_ExtraAccountCateItemPrice"));
        ASSERT_TRUE(n.next());
        EXPECT_EQ(n.value(0).toInt(), c.rows) << c.what;
    }
    // Without a price of its price category the item's sale price stands.
    EXPECT_DOUBLE_EQ(items->Price(9, 3, 1).basePrice, 50);
}

TEST_F(ExtraAccountItemsTest, RefusesPricesAndDiscountsOutOfRange)
{
    struct Case
    {
        bool discount;
        double value;
        const char *refusal;
    };
    // These values lie just outside the limits; the test above shows that price 0 and discount 100
    // are themselves accepted.
    for (const Case &c : {Case{false, -1, "价格不能小于 0"}, Case{true, 100.5, "折扣数值必须在 0~100 之间"},
                          Case{true, -0.5, "折扣数值必须在 0~100 之间"}}) {
        try {
            if (c.discount)
                items->SetDiscount(9, 1, 1, c.value);
            else
                items->SetPrice(9, 1, 1, c.value);
            // Reached only when the setter did not throw.
            ADD_FAILURE() << c.value;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u(c.refusal));
        }
    }
    // A refused value must leave no row behind, not even one without price and discount.
    QSqlQuery n = db->query(QStringLiteral("select count(*) from Card_ExtraAccountCateItemPrice"));
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toInt(), 0);
}

TEST_F(ExtraAccountItemsTest, ClearingPricesTakesEveryPriceCategoryOfTheAccountOnly)
{
    // Category 9 gets entries under price categories 1 and 4, so clearing by a single price
    // category would leave one of them.
    items->SetPrice(9, 1, 1, 10.0);
    items->SetDiscount(9, 4, 2, 90.0);
    items->SetPrice(8, 1, 1, 12.0);
    items->ClearPrices(9);
    EXPECT_FALSE(items->Price(9, 1, 1).price);
    EXPECT_FALSE(items->Price(9, 4, 2).discount);
    EXPECT_EQ(items->Price(8, 1, 1).price, 12.0);
}

} // namespace quellix::test
