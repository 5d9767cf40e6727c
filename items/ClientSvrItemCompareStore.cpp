/*
 * Compares the shop's items with the server's by way of the scratch table CltSvrCompare_Item.
 * BuildComparison empties the table, copies the local items into it and then places each server
 * item among them. Rows and ServerOnlyIds only read what was last committed, so a comparison has
 * to be built before they can answer anything current.
 */
#include "items/ClientSvrItemCompareStore.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/CltSvrCompareFilter.h"
#include "data_access/CltSvrCompareTable.h"
#include "items/ReplySets.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace quellix {

ClientSvrItemCompareStore::ClientSvrItemCompareStore(DbConnection &db) : m_db(db) {}

// The ids are expected in the form ServerOnlyIds returns, joined by ",".
QString ClientSvrItemCompareStore::DeleteParams(const QString &itemIds)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ItemIDSet"), itemIds);
    return params;
}

// The reply is checked and unpacked before the transaction begins, so a failed result leaves the
// previous comparison as it was.
void ClientSvrItemCompareStore::BuildComparison(const QDomDocument &reply)
{
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    MemTable categories;
    MemTable items;
    ReplySets::Load(reply, QStringLiteral("ItemCateSet/RecordSet"), categories);
    ReplySets::Load(reply, QStringLiteral("ItemSet/RecordSet"), items);
    // The server's category ids are translated through the reply's own category set, because they
    // need not match the local BaseData ids.
    QHash<int, QString> categoryNames;
    if (categories.rowCount() > 0)
        for (categories.first(); !categories.eof(); categories.next())
            categoryNames.insert(ReplySets::Integer(categories, "intID"), ReplySets::Text(categories, "vhrName"));

    // A scratch table: one transaction keeps the last comparison whole when
    // this one fails, and is much quicker for a large item list.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from CltSvrCompare_Item"));
    // Each local item starts with intGlobalID 0, meaning no server item found yet, while
    // intGlobalID2 takes the server key the local key map holds, or 0 without one. Keeping the two
    // apart is what makes a disagreement visible. The left join keeps items whose category row is
    // gone.
    m_db.exec(QStringLiteral("insert into CltSvrCompare_Item (intLocalID, intGlobalID, intGlobalID2, vhrCode, vhrName, "
                             "intItemCate, vhrCateName, bitIsStop, intDataType, intHasCorr, uGUID, vhrGlobalCode) "
                             "select a.intID, 0, ifnull((select k.intGlobalKey from Sys_GlobalKeyCorrRecords k where "
                             "k.intTableID=46 and k.intLocalKey=a.intID order by k.intID limit 1), 0), a.vhrCode, a.vhrName, "
                             "a.intProItemType, c.vhrName, ifnull(a.bitIsStop, 0), ifnull(a.intDataType, 0), 0, a.uGUID, "
                             "a.vhrGlobalCode from ProductItem a left join BaseData c on a.intProItemType=c.intID "
                             "order by a.intID"));
    CltSvrCompareTable compare(m_db, "CltSvrCompare_Item");
    if (items.rowCount() > 0) {
        for (items.first(); !items.eof(); items.next()) {
            const QString guid = ReplySets::Text(items, "uGUID").trimmed();
            // The local rows must already be in the table at this point, since the server item is
            // matched against them by guid. The callback creates a row for an item that finds no
            // partner.
            compare.PlaceServerRow(guid, ReplySets::Integer(items, "intID"), [&] {
                const int serverCategory = ReplySets::Integer(items, "intProItemType");
                const QString globalCode = ReplySets::Text(items, "vhrGlobalCode");
                // An intLocalID of 0 marks a row without a local item. An unknown category, an
                // empty public code and an empty guid are stored as null. The server's category id
                // itself is not stored, as intItemCate holds local ids.
                m_db.exec(QStringLiteral("insert into CltSvrCompare_Item (intLocalID, intGlobalID2, vhrCode, vhrName, "
                                         "vhrCateName, bitIsStop, intDataType, vhrGlobalCode, uGUID) "
                                         "values (0, 0, ?, ?, ?, ?, ?, ?, ?)"),
                          {ReplySets::Text(items, "vhrCode"), ReplySets::Text(items, "vhrName"),
                           categoryNames.contains(serverCategory) ? QVariant(categoryNames.value(serverCategory)) : QVariant(),
                           ReplySets::Flag(items, "bitIsStop"),
                           ReplySets::Integer(items, "intDataType"), globalCode.isEmpty() ? QVariant() : QVariant(globalCode),
                           guid.isEmpty() ? QVariant() : QVariant(guid)});
                // Must directly follow the insert, so that PlaceServerRow gets the id of the row
                // just made.
                return int(m_db.lastInsertId());
            });
        }
    }
    tx.commit();
}

QString ClientSvrItemCompareStore::FilterText(const Filter &filter)
{
    QStringList parts;
    // Public codes are stored as null when empty, but an empty text counts
    // as none too.
    if (filter.publicity == pubOnly)
        parts << QStringLiteral("ifnull(vhrGlobalCode, '') <> ''");
    else if (filter.publicity == pubNone)
        parts << QStringLiteral("ifnull(vhrGlobalCode, '') = ''");
    const QString existence = CltSvrCompareFilter::Condition(filter.existence);
    if (!existence.isEmpty())
        parts << existence;
    // A chosen category replaces the data type condition: category 12 gives "intItemCate=12"
    // whatever dataType says. Without one, any dataType other than 1 is treated as 0. One of the
    // branches always adds a condition, so the text is never empty.
    if (filter.category > 0)
        parts << QStringLiteral("intItemCate=%1").arg(filter.category);
    else
        parts << QStringLiteral("intDataType = %1").arg(filter.dataType == 1 ? 1 : 0);
    return parts.join(QStringLiteral(" and "));
}

QList<ClientSvrItemCompareStore::Row> ClientSvrItemCompareStore::Rows(const Filter &filter) const
{
    // The condition is built only from this class's own pieces and numbers.
    return CltSvrCompareTable(m_db, "CltSvrCompare_Item")
        .Rows<Row>(FilterText(filter), QStringLiteral("vhrCateName, vhrGlobalCode"), [](const QSqlQuery &q, Row &row) {
            // Positions 7 and 8 are the two extra columns named in the call, which follow the
            // shared ones; reordering that list means changing these numbers.
            row.cateName = q.value(7).toString();
            row.globalCode = q.value(8).toString();
        });
}

QString ClientSvrItemCompareStore::ServerOnlyIds() const
{
    return CltSvrCompareTable(m_db, "CltSvrCompare_Item").ServerOnlyIds();
}

} // namespace quellix
