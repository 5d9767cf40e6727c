#pragma once

#include "core/sys/DbQuerySource.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace quellix {

class DbConnection;
class IItemServerLink;
class IProductStock;
class MemTable;
class TDM_BaseData;

// What the item list reads and changes: the list of one data type under a
// filter, stopping and enabling an item, renumbering the codes, rebuilding
// the short codes and the stock of products, and the multi-select setting
// (411) of the pickers. A filter holds bound values only, so nothing typed
// into the quick find becomes SQL.
class ProductItemListStore
{
public:
    struct Filter
    {
        QString sql; // " and (...)" with a "?" per value, or empty
        QVariantList params;
        bool isEmpty() const { return sql.isEmpty(); }
    };
    // `server` queues a changed item's upload (none in a test's store).
    ProductItemListStore(DbConnection &db, TDM_BaseData &baseData, IItemServerLink *server, IProductStock &stock);

    // What the list's find dialog runs on.
    IQuerySource &QuerySource() { return m_querySource; }
    ProductItemListStore(const ProductItemListStore &) = delete;
    ProductItemListStore &operator=(const ProductItemListStore &) = delete;

    // The category filter: "0" or empty (the top node) filters nothing.
    static Filter CategoryFilter(const QString &categoryId);
    // Code, name or short code holding the key, or the bar code equal to it;
    // a key of blanks filters nothing.
    static Filter QuickFindFilter(const QString &key);

    QString ListSql(int mode, bool showStopped, const Filter &filter) const;
    // Fills the table (its fields from the query) with the list.
    void Load(MemTable &list, int mode, bool showStopped, const Filter &filter);

    bool IsStopped(int itemId);
    // The quantity a product holds in the shop's stock (0 for a service).
    double StockHeld(int itemId);
    // Flips bitIsStop and queues the item; answers the new state.
    bool ToggleStop(int itemId);

    // Gives every item of the data type, stopped ones too, the next code of
    // the code rule, in one transaction, and queues each for upload. Raises
    // before anything changes when no code rule is set.
    void RenumberCodes(int mode);
    // The pinyin initials of each item's name as its short code.
    void RebuildShortCodes(int mode);
    // Products only; the stock module does the work. Without one (null)
    // it raises "功能尚未提供".
    void RebuildStock(const QList<int> &itemIds);

    bool GetMultiSelect();
    void SetMultiSelect(bool value);

private:
    DbConnection &m_db;
    DbQuerySource m_querySource{m_db};
    TDM_BaseData &m_baseData;
    IItemServerLink *m_server;
    IProductStock &m_stock;
};

} // namespace quellix
