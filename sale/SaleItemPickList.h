#pragma once

#include <QString>

#include <vector>

namespace quellix {

class DbConnection;

// The sellable items the cashier's two typing pickers choose from: the
// short-code list read once and filtered in memory as keys are typed, and
// the search over codes, names and short codes. What the operator types is
// only ever compared or bound, never written into a query.
class SaleItemPickList
{
public:
    struct Row
    {
        int id = 0;
        int dataType = 0;   // 0 service, 1 product
        QString shortCode;  // upper case
        QString code, name, unit, globalCode;
        double outPrice = 0;
    };

    // Rereads the items in use that are for sale, by short code.
    void Reload(DbConnection &db);
    bool IsLoaded() const { return m_loaded; }
    // The rows of a kind (1 service, 2 product) whose short code holds the
    // key anywhere (case-blind); with `headShopOnly`, only items that came
    // from the head shop.
    std::vector<Row> Filter(const QString &key, int kind, bool headShopOnly) const;

    // The sellable items of one kind whose code, name or short code holds
    // the key as typed, in the base list's order.
    static std::vector<Row> Search(DbConnection &db, const QString &key, bool product);

private:
    std::vector<Row> m_rows;
    bool m_loaded = false;
};

} // namespace quellix
