/*
 * Reads and writes the local table that ties a card type to one item for openings and one for
 * deposits. The table may hold several rows for a type, and both the load and the write settle on
 * the one with the lowest intID, so a change lands on the row that was loaded. Nothing is cached
 * here: a load queries again and a change goes straight to the database.
 */
#include "CardOptMappedItems.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

QHash<int, CardOptMappedItems::Mapping> CardOptMappedItems::Load()
{
    QHash<int, Mapping> result;
    QSqlQuery q = m_db.query(QStringLiteral("select intCardTypeID, ifnull(intOpenCardItem, 0), ifnull(intDepositItem, 0) "
                                            "from CardType_CardOptMappedItem order by intID"));
    while (q.next()) {
        const int typeId = q.value(0).toInt();
        // QHash::insert replaces the value of a key it already has, so without this test a later
        // duplicate row would win over the first.
        if (!result.contains(typeId))
            result.insert(typeId, Mapping{q.value(1).toInt(), q.value(2).toInt()});
    }
    return result;
}

void CardOptMappedItems::SetMappedItem(int cardTypeId, Operation operation, int itemId)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text; it can only be
    // one of these two literals.
    const QString column = operation == OpenCard ? QStringLiteral("intOpenCardItem") : QStringLiteral("intDepositItem");
    m_db.begin();
    try {
        const QVariant rowId = m_db.scalar(
            QStringLiteral("select intID from CardType_CardOptMappedItem where intCardTypeID=? order by intID limit 1"),
            {cardTypeId});
        if (rowId.isValid()) {
            m_db.exec(QStringLiteral("update CardType_CardOptMappedItem set %1=? where intID=?").arg(column),
                      {itemId, rowId});
            // Has to follow the update, as it tests the values just written. With items 12 and 0,
            // setting the opening to 0 leaves 0 and 0 and the row goes; with 12 and 7 it stays for
            // the deposit.
            m_db.exec(QStringLiteral("delete from CardType_CardOptMappedItem where intID=? and "
                                     "ifnull(intOpenCardItem, 0)=0 and ifnull(intDepositItem, 0)=0"),
                      {rowId});
        } else if (itemId != 0) {
            m_db.exec(QStringLiteral("insert into CardType_CardOptMappedItem (intCardTypeID, %1) values (?, ?)").arg(column),
                      {cardTypeId, itemId});
        }
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        throw;
    }
}

void CardOptMappedItems::ClearAll() { m_db.exec(QStringLiteral("delete from CardType_CardOptMappedItem")); }

QHash<int, QString> CardOptMappedItems::ServiceItemNames()
{
    QHash<int, QString> names;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, ifnull(vhrCode, ''), ifnull(vhrName, '') from ProductItem "
                                            "where ifnull(intDataType, 0)=0"));
    while (q.next()) {
        const QString code = q.value(1).toString();
        names.insert(q.value(0).toInt(), code.isEmpty() ? q.value(2).toString() : code + QLatin1Char(':') + q.value(2).toString());
    }
    return names;
}

} // namespace quellix
