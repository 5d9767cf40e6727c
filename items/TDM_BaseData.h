#pragma once

#include "items/IItemCodeRule.h"
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class DbConnection;
class MemTable;

// The service items and products (table ProductItem): look-up of an item by
// a scanned or typed text, one item's record with its looked-up names, the
// category and item lists, the uniqueness of item codes and names, the
// numbering of new item codes and the four item settings 701-704. One
// instance lives for the whole run; start-up calls LoadSettings once.
class TDM_BaseData
{
public:
    TDM_BaseData(DbConnection &db, IItemCodeRule &codes);
    TDM_BaseData(const TDM_BaseData &) = delete;
    TDM_BaseData &operator=(const TDM_BaseData &) = delete;

    // ---- settings 701-704 -------------------------------------------------
    void LoadSettings();
    bool GetDefaultCateUpdateItem() const { return m_defaultCateUpdateItem; }
    bool GetCMPSCardTypePrice() const { return m_cmpsCardTypePrice; }
    bool GetItemInfoShowMore() const { return m_itemInfoShowMore; }
    bool GetPriceChangeAutoUpload() const { return m_priceChangeAutoUpload; }
    void SetDefaultCateUpdateItem(bool value);
    void SetCMPSCardTypePrice(bool value);
    void SetItemInfoShowMore(bool value);
    void SetPriceChangeAutoUpload(bool value);

    // ---- listing templates ------------------------------------------------
    // Every column of ProductItem a with the looked-up names, ending in the
    // data type's where clause, so callers append " and (...)".
    QString ProductItemSql() const;
    QString ServiceItemSql() const;

    // ---- items --------------------------------------------------------------
    // The active product whose bar code, else code, else short code, else
    // name equals the text; 0 when none. Service items are never found.
    int FindItemId(const QString &text);
    // Empties `record` and fills it with the item's row and its five names
    // (no row for a missing item). A table without fields takes the query's;
    // one with fields receives the values of the fields of the same name.
    void OpenItemInfo(int itemId, MemTable &record);
    double GetItemCostPrice(int itemId);
    void GetItemStock(int itemId, double &amount, double &money, double &costPrice);
    bool IsItemNotForSale(int itemId);

    // kind 0 service categories, 1 product categories (others add nothing).
    void GetItemCategories(int kind, QStringList &names, QStringList &ids);
    void GetCategoryItems(int categoryId, QStringList &names, QStringList &ids);

    // True when the text may be stored as that item's code or name (item 0:
    // a new item); `message` says why not, empty on success.
    bool CheckServiceCode(int itemId, const QString &text, QString &message);
    bool CheckServiceName(int itemId, const QString &text, QString &message);
    bool CheckProductCode(int itemId, const QString &text, QString &message);
    bool CheckProductName(int itemId, const QString &text, QString &message);

    // The next code after the highest all-digit code of the data type, by
    // the code rule "产品项目编码" / "服务项目编码"; "-1" without a rule.
    QString GetNewProductCode();
    QString GetNewServiceCode();
    // The statement that answers the highest code number of a data type.
    static QString MaxCodeSql(int dataType);

private:
    bool checkUnique(int itemId, int dataType, const QString &column, const QString &text, const QString &emptyText,
                     const QString &usedText, QString &message);
    void setFlag(int id, const QString &key, bool value, bool &cache);
    QString listingSql(int dataType) const;

    DbConnection &m_db;
    IItemCodeRule &m_codes;
    bool m_defaultCateUpdateItem = false;
    bool m_cmpsCardTypePrice = false;
    bool m_itemInfoShowMore = false;
    bool m_priceChangeAutoUpload = false;
};

} // namespace quellix
