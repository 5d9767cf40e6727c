#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace quellix {

class DbConnection;
class MemTable;

// A card type's own discount per item category, local to the shop: the
// rows the discount editor shows and writes, and the cashier's look-up of
// the discount a card gets on an item.
class UMemberCardTypeDiscountSet
{
public:
    explicit UMemberCardTypeDiscountSet(DbConnection &db) : m_db(db) {}

    // The active categories of one kind (parent 3 services, 4 products),
    // each with the card type's stored row when it has one: nItemTypeID,
    // vhrName, intID, intCardTypeID, intItemTypeID, decDiscount.
    void LoadCategories(int cardTypeId, int parentId, MemTable &rows);
    // A typed discount: an empty text clears it (an invalid QVariant); 0 and
    // anything outside 0.01..1 is taken as 1; nothing when not a number.
    static std::optional<QVariant> DiscountFromText(const QString &text);
    // Writes one category's discount: none deletes the stored row, else the
    // row is updated or added. The stored row's id, 0 when there is none.
    int StoreDiscount(int rowId, int cardTypeId, int itemTypeId, const QVariant &discount);
    // The lowest discount of the card type on the item's category, rounded
    // to cents. A card type of 0 is the card's, a category of 0 the item's.
    // False when nothing is set, or the look-up fails.
    bool GetCardTypeItemDiscount(int cardTypeId, int cardId, double &discount, int itemId, int itemCateId);

private:
    DbConnection &m_db;
};

} // namespace quellix
