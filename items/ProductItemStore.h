#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class IItemServerLink;
class MemTable;
class SvrItemOperateStore;
class TDM_BaseData;

// One ProductItem row as the item editor keeps it: a new row with its
// defaults and proposed code, an existing row, the checks of code, name and
// short code, and the save that writes the row, the service steps and
// queues the item for upload.
class ProductItemStore
{
public:
    // A failed check: the message and the field the editor moves to.
    struct CheckFailure
    {
        QString message;
        QString field;
    };

    // `server` queues a saved item's upload (none in a test's store).
    ProductItemStore(DbConnection &db, TDM_BaseData &baseData, IItemServerLink *server);
    ProductItemStore(const ProductItemStore &) = delete;
    ProductItemStore &operator=(const ProductItemStore &) = delete;

    // A table of ProductItem's columns in insert state holding a new item.
    void NewItem(MemTable &row, int mode, int defaultCategory);
    // False when there is no such item (the table is then empty).
    bool OpenItem(MemTable &row, int itemId);

    // The first failing check in the editor's order; empty message when the
    // row may be saved.
    CheckFailure Check(const MemTable &row, int mode, int itemId);
    // Writes the row (new or changed) and answers the item's id. `steps`
    // (services; may be null) saves after the row, so a new item has its
    // id, and after the item was queued: a step that breaks a rule stops
    // the save of the steps alone.
    int Save(MemTable &row, SvrItemOperateStore *steps, MemTable *stepRows);

    // Upper-case rows of a drop-down of texts already used (vhrSpec, vhrModel).
    QStringList UsedTexts(const QString &column);
    // The stock's suppliers (id, name) a product names as its producer or
    // provider; none while the stock tables are not there.
    QList<QPair<int, QString>> Companies();

private:
    DbConnection &m_db;
    TDM_BaseData &m_baseData;
    IItemServerLink *m_server;
};

} // namespace quellix
