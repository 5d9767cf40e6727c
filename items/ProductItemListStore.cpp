/*
 * Builds and runs the SQL behind the item list and carries out the bulk changes made from it. A
 * Filter goes from CategoryFilter or QuickFindFilter through Load into ListSql, which appends its
 * text, while its values are bound separately. Mode 1 means products and other values are treated
 * as services; it selects the listing, the code generator and the rows touched. Changes of the
 * stop state and of the codes are handed to the server link, if there is one, after they are
 * written.
 */
#include "items/ProductItemListStore.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "core/tools/PYIndexUnit.h"
#include "items/IItemServerLink.h"
#include "items/IProductStock.h"
#include "items/TDM_BaseData.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// A text searched for as it is: the wildcards of LIKE and the escape itself
// lose their meaning.
QString likeContaining(const QString &key)
{
    QString escaped = key;
    // The backslash has to be doubled first; done last, it would also double the ones the next two
    // lines insert. The key "5%_a" ends up as "%5\%\_a%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QList<int> itemsOfMode(DbConnection &db, int mode)
{
    QList<int> ids;
    QSqlQuery q = db.query(QStringLiteral("select intID from ProductItem where intDataType=?"), {mode});
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

} // namespace

ProductItemListStore::ProductItemListStore(DbConnection &db, TDM_BaseData &baseData, IItemServerLink *server,
                                           IProductStock &stock)
    : m_db(db), m_baseData(baseData), m_server(server), m_stock(stock)
{
}

ProductItemListStore::Filter ProductItemListStore::CategoryFilter(const QString &categoryId)
{
    const QString id = categoryId.trimmed();
    if (id.isEmpty() || id == QLatin1String("0"))
        return {};
    return {QStringLiteral(" and a.intProItemType = ?"), {id.toInt()}};
}

ProductItemListStore::Filter ProductItemListStore::QuickFindFilter(const QString &key)
{
    if (key.trimmed().isEmpty())
        return {};
    const QString like = likeContaining(key);
    // The values follow the order of the four placeholders: code, bar code, name, short code. The
    // bar code takes the raw key because "=" knows no wildcards. Each Like names its escape
    // character, since SQLite's LIKE has none by default.
    return {QStringLiteral(" And (vhrCode Like ? Escape '\\' Or vhrBarCode = ? Or vhrName Like ? Escape '\\'"
                           " Or vhrShortCode Like ? Escape '\\')"),
            {like, key, like, like}};
}

QString ProductItemListStore::ListSql(int mode, bool showStopped, const Filter &filter) const
{
    // The filter's text begins with "and", so both branches of showStopped must write a Where
    // before it. With showStopped the list holds the stopped items alone, not both kinds; a null
    // flag counts as not stopped.
    const QString listing = mode == 1 ? m_baseData.ProductItemSql() : m_baseData.ServiceItemSql();
    // The list shows "禁止" for an item that is not for sale.
    return QStringLiteral("Select a.*, iif(a.intNotSell=1, '禁止', '') as vhrNotSell From  (") + listing
        + QStringLiteral(") a ")
        + (showStopped ? QStringLiteral(" Where a.bitIsStop<>0") : QStringLiteral(" Where (a.bitIsStop is null or a.bitIsStop=0)"))
        + filter.sql + QStringLiteral(" order by vhrCode ");
}

void ProductItemListStore::Load(MemTable &list, int mode, bool showStopped, const Filter &filter)
{
    QSqlQuery q = m_db.query(ListSql(mode, showStopped, filter), filter.params);
    // A table with fields keeps them (and their titles); the values of the
    // columns of the same name are read.
    if (list.fieldCount() > 0) {
        list.disableControls();
        list.open();
        list.emptyTable();
        list.fillFromQuery(q, false);
        list.enableControls();
    } else {
        list.fillFromQuery(q, true);
    }
    list.first();
}

bool ProductItemListStore::IsStopped(int itemId)
{
    // A null flag converts to 0 and so reads as not stopped, in agreement with the condition in
    // ListSql.
    return m_db.scalar(QStringLiteral("select bitIsStop from ProductItem where intID=?"), {itemId}).toInt() != 0;
}

double ProductItemListStore::StockHeld(int itemId)
{
    // The condition on the data type makes a service find no row, which gives the default 0;
    // ifnull covers a product without a total.
    return m_db.scalar(QStringLiteral("select ifnull(decTotalAmount, 0) from ProductItem where intID=? and intDataType=1"),
                       {itemId}, 0)
        .toDouble();
}

bool ProductItemListStore::ToggleStop(int itemId)
{
    // The new state is derived from the stored one, so an item whose flag is null becomes stopped.
    const bool stopped = !IsStopped(itemId);
    m_db.exec(QStringLiteral("update ProductItem set bitIsStop=? where intID=?"), {stopped ? 1 : 0, itemId});
    if (m_server)
        m_server->QueueItem(itemId);
    return stopped;
}

void ProductItemListStore::RenumberCodes(int mode)
{
    auto next = [this, mode] { return mode == 1 ? m_baseData.GetNewProductCode() : m_baseData.GetNewServiceCode(); };
    // Without a code rule every item would be left with a blank code.
    if (next() == QLatin1String("-1"))
        throw Exception(QStringLiteral("没有设置项目编码规则,不能重新计算编码"));
    // The ids are collected once and used twice: for the new codes inside the transaction and for
    // the queueing after it.
    const QList<int> ids = itemsOfMode(m_db, mode);
    {
        DbTransaction tx(m_db);
        // The codes of this data type are all blanked before the first new one is asked for. While
        // next() runs in the loop, the type's rows hold only blanks and codes given in this run.
        m_db.exec(QStringLiteral("update ProductItem set vhrCode = ' ' where intDataType=?"), {mode});
        for (int id : ids) {
            const QString code = next();
            if (code == QLatin1String("-1"))
                throw Exception(QStringLiteral("没有设置项目编码规则,不能重新计算编码"));
            m_db.exec(QStringLiteral("update ProductItem set vhrCode=? where intID=?"), {code, id});
        }
        tx.commit();
    }
    // The server keeps the codes too; queued only once they are all stored.
    if (m_server)
        for (int id : ids)
            m_server->QueueItem(id);
}

void ProductItemListStore::RebuildShortCodes(int mode)
{
    QList<std::pair<int, QString>> names;
    // The names are read to the end before the first update, so the query is not walking the table
    // while its rows change.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from ProductItem where intDataType=?"), {mode});
    while (q.next())
        names.append({q.value(0).toInt(), q.value(1).toString()});
    DbTransaction tx(m_db);
    for (const auto &[id, name] : names)
        m_db.exec(QStringLiteral("update ProductItem set vhrShortCode=? where intID=?"),
                  {PYIndexUnit::GetPYIndexStr(name), id});
    tx.commit();
}

void ProductItemListStore::RebuildStock(const QList<int> &itemIds)
{
    // An exception for one product ends the loop, and the ids after it are not reached. An empty
    // list calls nothing.
    for (int id : itemIds)
        m_stock.RebuildProductStock(id);
}

// Passes false as the default; SetMultiSelect has to write under the same number, 411.
bool ProductItemListStore::GetMultiSelect() { return TDM_Model_BasicData_SystemProfile(m_db).GetBool(411, false); }

void ProductItemListStore::SetMultiSelect(bool value)
{
    TDM_Model_BasicData_SystemProfile(m_db).SetBool(411, QStringLiteral("Material"), QStringLiteral("ProductMultiSelect"),
                                                    value);
}

} // namespace quellix
