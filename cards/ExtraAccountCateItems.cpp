/*
 * Stores what an extra account category may be used for and what items cost under it, in two
 * tables keyed by the category id. RuleChoices offers entries whose kind and id AddRule takes, and
 * Rules reads the stored ones back as display text. SetPrice and SetDiscount both read the current
 * row through Price and write through WritePriceRow, which keeps a price and a discount from
 * standing side by side. Rules and prices are cleared separately.
 */
#include "ExtraAccountCateItems.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>
#include <QVariant>

namespace quellix {

namespace {

// An absent value becomes SQL NULL, which Price reads back as absent. That keeps "not set" apart
// from a real 0.
QVariant optionalValue(const std::optional<double> &value) { return value ? QVariant(*value) : QVariant(); }

} // namespace

// Ids of categories and single items come from different tables and can coincide, so each join
// also tests the kind. The 3 and 4 in the joins belong to the cases ItemCategory and OneItem
// below. Left joins keep a rule in the list when its target is gone.
QList<ExtraAccountCateItems::Rule> ExtraAccountCateItems::Rules(int cateId, RuleType type) const
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select r.intID, r.intItemCate, r.intItemID, b.vhrName, b.intParentID, p.vhrName, p.bitIsStop "
                       "from Card_ExtraAccountLimitItems r left join BaseData b on r.intItemCate=3 and b.intID=r.intItemID "
                       "left join ProductItem p on r.intItemCate=4 and p.intID=r.intItemID "
                       "where r.intCEACID=? and r.intType=? order by r.intID"),
        {cateId, int(type)});
    QList<Rule> out;
    while (q.next()) {
        Rule r;
        r.id = q.value(0).toInt();
        r.kind = q.value(1).toInt();
        r.itemId = q.value(2).toInt();
        switch (r.kind) {
        case AllItems: r.text = QStringLiteral("<全部项目>"); break;
        // For this kind the item id is a selector: 1 means services, another value products.
        case DataType: r.text = r.itemId == 1 ? QStringLiteral("<全部服务项目>") : QStringLiteral("<全部产品项目>"); break;
        case ItemCategory:
            r.text = (q.value(4).toInt() == 4 ? QStringLiteral("[产品) %1]") : QStringLiteral("[服务) %1]"))
                         .arg(q.value(3).toString());
            break;
        case OneItem:
            // A deleted item has no joined name and a stopped one has its flag set. Both show the
            // same text, and the rule stays listed with its id so that it can be deleted.
            r.text = q.value(5).isNull() || q.value(6).toInt() != 0 ? QStringLiteral("(该项目不可用)") : q.value(5).toString();
            break;
        default: break;
        }
        out.append(r);
    }
    return out;
}

// The same rule is stored once for a category and type. A repeat returns false and writes nothing,
// while the same item under another type is a separate rule.
bool ExtraAccountCateItems::AddRule(int cateId, RuleType type, RuleKind kind, int itemId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select 1 from Card_ExtraAccountLimitItems where intCEACID=? and intType=? and "
                                            "intItemCate=? and intItemID=?"),
                             {cateId, int(type), int(kind), itemId});
    if (q.next())
        return false;
    m_db.exec(QStringLiteral("insert into Card_ExtraAccountLimitItems (intCEACID, intType, intItemCate, intItemID) "
                             "values (?, ?, ?, ?)"),
              {cateId, int(type), int(kind), itemId});
    return true;
}

QList<ExtraAccountCateItems::Choice> ExtraAccountCateItems::ItemCategories(bool services, bool products, bool prefixed) const
{
    // Each flag switches one half of the condition, so with both off the result is empty. Sorting
    // by parent first puts services (3) before products (4).
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName, intParentID from BaseData where ((intParentID=3 and ?<>0) or "
                                            "(intParentID=4 and ?<>0)) and bitIsStoped=0 order by intParentID, vhrCode"),
                             {services ? 1 : 0, products ? 1 : 0});
    QList<Choice> out;
    while (q.next()) {
        const QString prefix = !prefixed ? QString()
                               : q.value(2).toInt() == 3 ? QStringLiteral("服务) ")
                                                         : QStringLiteral("产品) ");
        out.append({prefix + q.value(1).toString(), ItemCategory, q.value(0).toInt()});
    }
    return out;
}

// Works on two levels. Without a category it offers the broad rules followed by the categories
// with their prefix; with one it offers that category's active items as "code:name".
QList<ExtraAccountCateItems::Choice> ExtraAccountCateItems::RuleChoices(RuleType type, int itemCategory) const
{
    QList<Choice> out;
    if (itemCategory <= 0) {
        // The 1 plays no part in the text that Rules builds, but AddRule compares it. It must stay
        // the same for a second such rule to be recognised as a duplicate.
        if (type == Allowed)
            out.append({QStringLiteral("<全部项目>"), AllItems, 1});
        out.append({QStringLiteral("<全部服务项目>"), DataType, 1});
        out.append({QStringLiteral("<全部产品项目>"), DataType, 2});
        return out + ItemCategories(true, true, true);
    }
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from ProductItem where intProItemType=? and "
                                            "bitIsStop=0 order by vhrCode"),
                             {itemCategory});
    while (q.next())
        out.append({q.value(1).toString() + QLatin1Char(':') + q.value(2).toString(), OneItem, q.value(0).toInt()});
    return out;
}

void ExtraAccountCateItems::DeleteRule(int ruleId)
{
    m_db.exec(QStringLiteral("delete from Card_ExtraAccountLimitItems where intID=?"), {ruleId});
}

void ExtraAccountCateItems::ClearRules(int cateId, RuleType type)
{
    m_db.exec(QStringLiteral("delete from Card_ExtraAccountLimitItems where intCEACID=? and intType=?"), {cateId, int(type)});
}

// Returns the category's own price and discount beside the regular price, without combining them.
// A missing row and a NULL column both leave the value unset.
ExtraAccountCateItems::ItemPrice ExtraAccountCateItems::Price(int cateId, int priceCate, int itemId) const
{
    ItemPrice out;
    QSqlQuery q = m_db.query(QStringLiteral("select decPrice, decDiscount from Card_ExtraAccountCateItemPrice where intCEACID=? "
                                            "and intPriceCate=? and intItemID=? order by intID limit 1"),
                             {cateId, priceCate, itemId});
    if (q.next()) {
        if (!q.value(0).isNull())
            out.price = q.value(0).toDouble();
        if (!q.value(1).isNull())
            out.discount = q.value(1).toDouble();
    }
    // The regular price is the item's first type 1 price for this price category, else its general
    // one. With 80 in Item_PriceSet and 100 in decOutPrice the result is 80; without the set row
    // it is 100.
    QSqlQuery base = m_db.query(QStringLiteral("select ifnull((select s.decPrice from Item_PriceSet s where s.intItemID=p.intID "
                                               "and s.intPriceCate=? and s.intPriceType=1 order by s.intID limit 1), "
                                               "p.decOutPrice) from ProductItem p where p.intID=?"),
                                {priceCate, itemId});
    if (base.next())
        out.basePrice = base.value(0).toDouble();
    return out;
}

void ExtraAccountCateItems::WritePriceRow(int cateId, int priceCate, int itemId, std::optional<double> price,
                                          std::optional<double> discount)
{
    const QVariantList key{cateId, priceCate, itemId};
    // A row without price and discount would say nothing, so it is removed instead of being kept
    // with two NULLs.
    if (!price && !discount) {
        m_db.exec(QStringLiteral("delete from Card_ExtraAccountCateItemPrice where intCEACID=? and intPriceCate=? and intItemID=?"),
                  key);
        return;
    }
    // Update comes first, and the insert follows when no row was touched, so callers need not know
    // whether one exists. The values are bound before the key here, but after it in the insert.
    const int updated = m_db.exec(QStringLiteral("update Card_ExtraAccountCateItemPrice set decPrice=?, decDiscount=? "
                                                 "where intCEACID=? and intPriceCate=? and intItemID=?"),
                                  QVariantList{optionalValue(price), optionalValue(discount)} + key);
    if (updated == 0)
        m_db.exec(QStringLiteral("insert into Card_ExtraAccountCateItemPrice (intCEACID, intPriceCate, intItemID, decPrice, "
                                 "decDiscount) values (?, ?, ?, ?, ?)"),
                  key + QVariantList{optionalValue(price), optionalValue(discount)});
}

void ExtraAccountCateItems::SetPrice(int cateId, int priceCate, int itemId, std::optional<double> price)
{
    if (price && *price < 0)
        throw Exception(QStringLiteral("价格不能小于 0"));
    // A price replaces the discount; clearing it keeps a discount there is.
    const ItemPrice now = Price(cateId, priceCate, itemId);
    // On a row with discount 80, setting price 50 stores 50 and no discount. Clearing the price on
    // that same row instead leaves the 80. Clearing the price on a row that has just a price
    // deletes the row.
    WritePriceRow(cateId, priceCate, itemId, price, price ? std::nullopt : now.discount);
}

void ExtraAccountCateItems::SetDiscount(int cateId, int priceCate, int itemId, std::optional<double> discount)
{
    // Both ends are allowed, and 0 is a stored discount, not a cleared one.
    if (discount && (*discount < 0 || *discount > 100))
        throw Exception(QStringLiteral("折扣数值必须在 0~100 之间"));
    const ItemPrice now = Price(cateId, priceCate, itemId);
    // Mirrors SetPrice: a new discount removes the price, while clearing the discount writes back
    // the price read just before.
    WritePriceRow(cateId, priceCate, itemId, discount ? std::nullopt : now.price, discount);
}

// Covers the prices of all price categories and items under this account category; its rules stay.
void ExtraAccountCateItems::ClearPrices(int cateId)
{
    m_db.exec(QStringLiteral("delete from Card_ExtraAccountCateItemPrice where intCEACID=?"), {cateId});
}

} // namespace quellix
