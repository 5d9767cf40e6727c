#pragma once

#include "data_access/ExtraAccountPayableItems.h"

#include <QList>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;

// The items an extra card account of one category may pay for and the
// special price or discount each is sold at when paid from it, kept in the
// shop's database by category id (the reserved points and present accounts
// are -1 and -2). The category editors read and write the rules only
// through here; what the rules admit is read by ExtraAccountPayableItems,
// which the cashier calls too.
class ExtraAccountCateItems
{
public:
    enum RuleType { Allowed = 1, Forbidden = 2 };
    enum RuleKind { AllItems = 1, DataType = 2, ItemCategory = 3, OneItem = 4 };

    struct Rule
    {
        int id = 0;
        int kind = 0;
        int itemId = 0;
        QString text;
    };
    using PayableItem = ExtraAccountPayableItem;
    struct ItemPrice
    {
        std::optional<double> price, discount;
        // The item's own price of the price category when no special one is set.
        double basePrice = 0;
    };

    struct Choice
    {
        QString text;
        int kind = 0;
        int id = 0;
    };

    explicit ExtraAccountCateItems(DbConnection &db) : m_db(db) {}

    // What a rule list offers to add: with no item category chosen (0) the
    // whole kinds and the categories (without "<全部项目>" on the forbidden
    // side), else that category's active items as "code:name".
    QList<Choice> RuleChoices(RuleType type, int itemCategory) const;
    // The active service (parent 3) and product (4) categories, by code,
    // each prefixed "服务) " / "产品) " when asked.
    QList<Choice> ItemCategories(bool services, bool products, bool prefixed) const;

    // A category's rules of one type, in the order they were added, with
    // the text the rule lists show.
    QList<Rule> Rules(int cateId, RuleType type) const;
    // Stores a rule at once; false when the list holds it already.
    bool AddRule(int cateId, RuleType type, RuleKind kind, int itemId);
    void DeleteRule(int ruleId);
    void ClearRules(int cateId, RuleType type);

    // What the cashier lets an account of the category pay for, by code;
    // `dataType` 0 services, 1 products, -1 both; `category` 0 every one.
    QList<PayableItem> PayableItems(int cateId, int dataType = -1, int category = 0) const
    {
        return ExtraAccountPayableItems(m_db, cateId, dataType, category);
    }

    // The special price or discount of an item under a price category.
    ItemPrice Price(int cateId, int priceCate, int itemId) const;
    // Writing one clears the other; clearing both deletes the row. Raises
    // "价格不能小于 0" / "折扣数值必须在 0~100 之间".
    void SetPrice(int cateId, int priceCate, int itemId, std::optional<double> price);
    void SetDiscount(int cateId, int priceCate, int itemId, std::optional<double> discount);
    // Drops every price and discount of the category (all price categories).
    void ClearPrices(int cateId);

private:
    void WritePriceRow(int cateId, int priceCate, int itemId, std::optional<double> price, std::optional<double> discount);

    DbConnection &m_db;
};

} // namespace quellix
