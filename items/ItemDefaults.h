#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;

// The default that item categories and items are given from a list of
// choices (an operation kind, a calculation mode): at most one row per
// category and one per item, where an item's row of 0 says "explicitly
// none" and an item without a row follows its category. The two uses differ
// only in their tables, named here from our own fixed list.
class ItemDefaults
{
public:
    struct Tables
    {
        QString cateTable;   // the categories' rows
        QString cateColumn;  // the category's key in it
        QString itemTable;   // the items' own rows
        QString itemColumn;  // the item's key in it
        QString valueColumn; // the chosen key in both
        QString valueTable;  // the table of the choices (key intID)
    };
    static Tables OperateKinds();
    static Tables GainCalcModes();

    struct Row
    {
        int id = 0; // the category or the item
        QString code;
        QString name;
        // Categories: the chosen key, unset when none. Items: the own row's
        // key (0 explicitly none), unset when the item has no row.
        std::optional<int> own;
        // Items: their category's key, 0 when none.
        int categoryValue = 0;
    };

    ItemDefaults(DbConnection &db, Tables tables);

    // Active categories under the top row 3 (services) or 4 (products), by code.
    QList<Row> CategoryRows(int parentId);
    // Active items of a data type (0 services, 1 products), of one category
    // or of all (category 0), by code.
    QList<Row> ItemRows(int dataType, int categoryId);

    // value 0 removes the category's row. With `itemsFollow` the own rows of
    // the category's items go first, so they follow the category again.
    void SetCategoryValue(int categoryId, int value, bool itemsFollow);
    // Unset removes the item's own row; 0 stores "explicitly none".
    void SetItemValue(int itemId, std::optional<int> value);
    // Removes every category and item row; the choices stay.
    void ClearAll();
    // Removes the rows that name a choice which no longer exists (an item's
    // 0 stays).
    void RemoveOrphans();

private:
    DbConnection &m_db;
    Tables m_t;
};

} // namespace quellix
