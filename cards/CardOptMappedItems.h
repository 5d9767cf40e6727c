#pragma once

#include <QHash>
#include <QString>

namespace quellix {

class DbConnection;

// Which service item a card opening and a deposit of each card type count
// as for commission. A card type keeps a row only while one of its two
// items is set; each change is written at once.
class CardOptMappedItems
{
public:
    enum Operation { OpenCard = 1, Deposit = 2 };
    struct Mapping
    {
        int openCardItem = 0;
        int depositItem = 0;
    };

    explicit CardOptMappedItems(DbConnection &db) : m_db(db) {}

    // The stored mappings by card type.
    QHash<int, Mapping> Load();
    // Maps one operation of a card type to an item (0: none); a row left
    // without either item is deleted.
    void SetMappedItem(int cardTypeId, Operation operation, int itemId);
    // Deletes every mapping.
    void ClearAll();
    // Service items as "code:name" (the name alone without a code) by id.
    QHash<int, QString> ServiceItemNames();

private:
    DbConnection &m_db;
};

} // namespace quellix
