#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;
class IRunContext;
class IUploadQueue;

// The prices of the items in the ten price categories (table
// Item_PriceSet): the rows of one category, what the price editor shows of
// each cell, the storing and removing of one price with the queueing of the
// change, the clearing of a category or of all prices, and the category
// names kept as run parameters.
class ItemPriceStore
{
public:
    enum TItemPriceType { iptPrice = 1, iptMemberPrice = 2, iptCardTypePrice = 3 };

    struct ItemRow
    {
        int id = 0;
        int dataType = 0;
        int categoryId = 0;
        QString categoryName;
        QString codeName; // "code:name"
        QString unitName;
        double outPrice = 0;
    };
    // A cell as shown: an inherited value is drawn grey and never stored.
    struct Cell
    {
        QString text;
        bool inherited = false;
    };
    // The category names live in the run parameters; without them (a test's
    // store) every name is its default and none is kept.
    ItemPriceStore(DbConnection &db, IUploadQueue &uploads, IRunContext *runParams);
    ItemPriceStore(const ItemPriceStore &) = delete;
    ItemPriceStore &operator=(const ItemPriceStore &) = delete;

    // ---- categories ---------------------------------------------------------
    // Always ten names; an empty stored name gives the default.
    static QString DefaultCategoryName(int category);
    QString CategoryName(int category) const;
    // The stored name: empty while the category has its default.
    QString StoredCategoryName(int category) const;
    // Stores the trimmed answer when it differs; an empty one brings the
    // default back. True when something was stored.
    bool RenameCategory(int category, const QString &answer);

    // ---- rows ---------------------------------------------------------------
    // Active items of a data type, by code; categoryId 0 for all.
    QList<ItemRow> Items(int dataType, int categoryId);
    void OpenCategory(int category);
    int Category() const { return m_category; }
    std::optional<double> Price(int itemId, int type, int cardTypeId = 0) const;
    Cell Display(const ItemRow &item, int type, int cardTypeId = 0) const;

    // Stores a price; a null value removes it. With memberPriceSame a
    // changed member price drops the item's card-type prices of this
    // category (those of other shops' cards stay). Queues while autoUpload.
    void StorePrice(int itemId, int type, int cardTypeId, const QVariant &value, bool memberPriceSame);
    // Neither clearing tells the server.
    void InitCategory();
    void InitAll();

    bool AutoUpload() const { return m_autoUpload; }
    void SetAutoUpload(bool value) { m_autoUpload = value; }

private:
    struct Stored
    {
        int id = 0;
        double price = 0;
        int sgid = 0;
    };
    static qint64 key(int itemId, int type, int cardTypeId);

    DbConnection &m_db;
    IUploadQueue &m_uploads;
    IRunContext *m_runParams;
    int m_category = 1;
    bool m_autoUpload = false;
    QHash<qint64, Stored> m_prices;
};

} // namespace quellix
