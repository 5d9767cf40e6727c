/*
 * Stores a default choice per item category and, where wanted, an item's own choice beside it. The
 * same SQL serves two families of tables: OperateKinds and GainCalcModes supply the table and
 * column names, and each method puts them into its statements. A missing item row means the item
 * has no choice of its own, whereas a stored 0 is a choice in itself; the readers, setters and
 * clean-up all keep that difference.
 */
#include "items/ItemDefaults.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

namespace {

// Columns: key, code, name, the own choice, and for items the category's.
QList<ItemDefaults::Row> readRows(QSqlQuery &q)
{
    // The column count tells the two callers apart: CategoryRows selects four columns, ItemRows a
    // fifth with the category's choice.
    const bool withCategory = q.record().count() > 4;
    QList<ItemDefaults::Row> rows;
    while (q.next()) {
        ItemDefaults::Row r;
        r.id = q.value(0).toInt();
        r.code = q.value(1).toString();
        r.name = q.value(2).toString();
        // A null has to be caught before toInt(), which would turn "no own choice" into the valid
        // own choice 0.
        if (!q.isNull(3))
            r.own = q.value(3).toInt();
        if (withCategory)
            r.categoryValue = q.value(4).toInt();
        rows << r;
    }
    return rows;
}

} // namespace

// The names go by position: category table and its key, item table and its key, the value column
// both tables share, and the table listing the choices.
ItemDefaults::Tables ItemDefaults::OperateKinds()
{
    return {QStringLiteral("ItemCate_DefaultOperate"), QStringLiteral("intCateID"), QStringLiteral("Item_DefaultOperate"),
            QStringLiteral("intItemID"), QStringLiteral("intOperateKindID"), QStringLiteral("Item_OperateKind")};
}

ItemDefaults::Tables ItemDefaults::GainCalcModes()
{
    return {QStringLiteral("ItemCate_GainCalcMode"), QStringLiteral("intItemCateID"), QStringLiteral("Item_GainCalcMode"),
            QStringLiteral("intItemID"), QStringLiteral("intItemGainCalcModeID"), QStringLiteral("Empl_ItemGainCalcMode")};
}

// Table and column names cannot be bound as SQL parameters, so they are inserted as text, while
// ids and values are bound.
ItemDefaults::ItemDefaults(DbConnection &db, Tables tables) : m_db(db), m_t(std::move(tables)) {}

QList<ItemDefaults::Row> ItemDefaults::CategoryRows(int parentId)
{
    // A row naming a choice that no longer exists shows as not set.
    const QString sql = QStringLiteral(
        "select a.intID, a.vhrCode, a.vhrName, (select c.%1 from %2 c inner join %3 v on v.intID=c.%1 "
        "where c.%4=a.intID limit 1) from BaseData a where a.bitIsStoped=0 and a.intParentID=? order by a.vhrCode")
                            .arg(m_t.valueColumn, m_t.cateTable, m_t.valueTable, m_t.cateColumn);
    QSqlQuery q = m_db.query(sql, {parentId});
    return readRows(q);
}

QList<ItemDefaults::Row> ItemDefaults::ItemRows(int dataType, int categoryId)
{
    // An own choice of 0 is let through without a row in the choice table; any other value must
    // exist there. The category's choice has no such exception.
    const QString sql = QStringLiteral(
        "select a.intID, a.vhrCode, a.vhrName, "
        "(select i.%1 from %2 i where i.%3=a.intID and (i.%1=0 or i.%1 in (select intID from %4)) limit 1), "
        "(select c.%1 from %5 c inner join %4 v on v.intID=c.%1 where c.%6=a.intProItemType limit 1) "
        "from ProductItem a where a.bitIsStop=0 and a.intDataType=? and (?=0 or a.intProItemType=?) "
        "order by a.vhrCode")
                            .arg(m_t.valueColumn, m_t.itemTable, m_t.itemColumn, m_t.valueTable, m_t.cateTable,
                                 m_t.cateColumn);
    // The category is bound twice: once for the test that lets 0 select all categories, once for
    // the comparison itself.
    QSqlQuery q = m_db.query(sql, {dataType, categoryId, categoryId});
    return readRows(q);
}

// With `itemsFollow`, the own choices of all items in the category are deleted, stopped items
// included, so none of them overrides the new value. This shares a transaction with the category's
// change, so neither happens alone.
void ItemDefaults::SetCategoryValue(int categoryId, int value, bool itemsFollow)
{
    DbTransaction tx(m_db);
    if (itemsFollow) {
        m_db.exec(QStringLiteral("delete from %1 where %2 in (select intID from ProductItem where intProItemType=?)")
                      .arg(m_t.itemTable, m_t.itemColumn),
                  {categoryId});
    }
    // For a category, 0 or less means no choice and removes the row, unlike an item, where 0 is
    // stored.
    if (value <= 0) {
        m_db.exec(QStringLiteral("delete from %1 where %2=?").arg(m_t.cateTable, m_t.cateColumn), {categoryId});
    } else if (m_db.exec(QStringLiteral("update %1 set %2=? where %3=?").arg(m_t.cateTable, m_t.valueColumn, m_t.cateColumn),
                         {value, categoryId})
               == 0) {
        // Reached only when the update touched no row, so a category that already has a choice
        // does not get a second row.
        m_db.exec(QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(m_t.cateTable, m_t.cateColumn, m_t.valueColumn),
                  {categoryId, value});
    }
    tx.commit();
}

// An empty `value` deletes the item's row, while 0 is written like any other number:
// SetItemValue(7, 0) leaves a row holding 0 for item 7.
void ItemDefaults::SetItemValue(int itemId, std::optional<int> value)
{
    DbTransaction tx(m_db);
    if (!value) {
        m_db.exec(QStringLiteral("delete from %1 where %2=?").arg(m_t.itemTable, m_t.itemColumn), {itemId});
    } else if (m_db.exec(QStringLiteral("update %1 set %2=? where %3=?").arg(m_t.itemTable, m_t.valueColumn, m_t.itemColumn),
                         {*value, itemId})
               == 0) {
        m_db.exec(QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(m_t.itemTable, m_t.itemColumn, m_t.valueColumn),
                  {itemId, *value});
    }
    tx.commit();
}

void ItemDefaults::ClearAll()
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from %1").arg(m_t.cateTable));
    m_db.exec(QStringLiteral("delete from %1").arg(m_t.itemTable));
    tx.commit();
}

// Deletes rows whose choice is no longer in the choice table. The readers already show these as
// not set, so the lists look the same afterwards.
void ItemDefaults::RemoveOrphans()
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from %1 where not (%2 in (select intID from %3))")
                  .arg(m_t.cateTable, m_t.valueColumn, m_t.valueTable));
    // Item rows holding 0 are spared, because 0 is an own choice that needs no entry in the choice
    // table.
    m_db.exec(QStringLiteral("delete from %1 where (%2<>0) and (not (%2 in (select intID from %3)))")
                  .arg(m_t.itemTable, m_t.valueColumn, m_t.valueTable));
    tx.commit();
}

} // namespace quellix
