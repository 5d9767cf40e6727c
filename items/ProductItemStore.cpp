/*
 * Carries one ProductItem row from the database into a MemTable and back. NewItem or OpenItem
 * gives the table the columns of ProductItem, the editor changes the values, Check reports the
 * first problem and Save writes the row. Save does not call Check, so the caller has to do it
 * beforehand. The row's own intID decides whether Save updates or inserts.
 */
#include "items/ProductItemStore.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TStrTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "items/IItemServerLink.h"
#include "items/SvrItemOperateStore.h"
#include "items/TDM_BaseData.h"

#include <QSqlQuery>

namespace quellix {

ProductItemStore::ProductItemStore(DbConnection &db, TDM_BaseData &baseData, IItemServerLink *server)
    : m_db(db), m_baseData(baseData), m_server(server)
{
}

void ProductItemStore::NewItem(MemTable &row, int mode, int defaultCategory)
{
    // The condition is never true, so the query returns no rows and serves only to give the table
    // its columns.
    QSqlQuery q = m_db.query(QStringLiteral("Select * From ProductItem Where 1<>1"));
    row.fillFromQuery(q, true);
    // intID gets no value here, which later sends Save into its insert branch.
    row.append();
    row.setValue(QStringLiteral("bitIsStop"), 0);
    row.setValue(QStringLiteral("bitCostPercent"), 0);
    row.setValue(QStringLiteral("intDataType"), mode);
    row.setValue(QStringLiteral("intProItemType"), defaultCategory);
    row.setValue(QStringLiteral("uGUID"), Tvx_StrTools::NewGuidHexStr());
    row.setValue(QStringLiteral("vhrCode"), mode == 1 ? m_baseData.GetNewProductCode() : m_baseData.GetNewServiceCode());
}

bool ProductItemStore::OpenItem(MemTable &row, int itemId)
{
    QSqlQuery q = m_db.query(QStringLiteral("Select * From ProductItem Where intID=?"), {itemId});
    row.fillFromQuery(q, true);
    row.first();
    return !row.isEmpty();
}

ProductItemStore::CheckFailure ProductItemStore::Check(const MemTable &row, int mode, int itemId)
{
    const QString code = row.asString(QStringLiteral("vhrCode"));
    const QString name = row.asString(QStringLiteral("vhrName"));
    QString message;
    if (mode == 1) {
        if (!m_baseData.CheckProductCode(itemId, code, message))
            return {message, QStringLiteral("vhrCode")};
        if (!m_baseData.CheckProductName(itemId, name, message))
            return {message, QStringLiteral("vhrName")};
    } else {
        if (!m_baseData.CheckServiceCode(itemId, code, message))
            return {message, QStringLiteral("vhrCode")};
        if (!m_baseData.CheckServiceName(itemId, name, message))
            return {message, QStringLiteral("vhrName")};
    }
    if (TStrTools::HasWildcard(row.asString(QStringLiteral("vhrShortCode"))))
        return {QStringLiteral("简码有误,请修改"), QStringLiteral("vhrShortCode")};
    return {};
}

int ProductItemStore::Save(MemTable &row, SvrItemOperateStore *steps, MemTable *stepRows)
{
    // An unset intID converts to 0 and so means a new row.
    const int id = row.value(QStringLiteral("intID")).toInt();
    QStringList columns;
    QVariantList values;
    // Names go into the SQL as text and values as parameters, so the table must hold no field that
    // ProductItem lacks. Both lists grow together, which keeps each value at the position of its
    // column. The key itself is left out and is not rewritten.
    for (const MemField &f : row.fields()) {
        if (f.name.compare(QLatin1String("intID"), Qt::CaseInsensitive) == 0)
            continue;
        columns << f.name;
        values << row.value(f.name);
    }
    int itemId = id;
    {
        DbTransaction tx(m_db);
        if (id > 0) {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            // The id goes last because its placeholder follows those of the columns: with vhrCode
            // and vhrName the statement is "update ProductItem set vhrCode=?,vhrName=? where
            // intID=?" and takes code, name, id.
            values << id;
            m_db.exec(QStringLiteral("update ProductItem set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where intID=?"),
                      values);
        } else {
            m_db.exec(QStringLiteral("insert into ProductItem (") + columns.join(QLatin1Char(',')) + QStringLiteral(") values (")
                          + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                      values);
            // Must be read before another insert runs on this connection, which would replace the
            // value.
            itemId = int(m_db.lastInsertId());
        }
        tx.commit();
    }
    // Posting waits for the commit, so a write that throws leaves the row in its editing state. A
    // new row receives its id before the post; if the steps then fail, the next save updates this
    // row instead of inserting a second one.
    if (row.isEditing()) {
        if (id <= 0)
            row.setValue(QStringLiteral("intID"), itemId);
        row.post();
    }
    if (m_server)
        m_server->QueueItem(itemId);
    // The row stands even when a step breaks a rule: the steps stay in the
    // frame for correction and the next save writes them.
    if (steps && stepRows)
        steps->SaveForItem(*stepRows, itemId);
    return itemId;
}

QList<QPair<int, QString>> ProductItemStore::Companies()
{
    QList<QPair<int, QString>> out;
    // The companies belong to the stock part; an empty list until it is there.
    if (m_db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='Material_Company'")).toInt()
        <= 0)
        return out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from Material_Company Order By intShowNO, vhrCode"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

QStringList ProductItemStore::UsedTexts(const QString &column)
{
    // Only the two columns the editor offers; nothing else reaches the SQL.
    if (column != QLatin1String("vhrSpec") && column != QLatin1String("vhrModel"))
        return {};
    QStringList list;
    // A column name cannot be bound as a parameter, so it is put into the text itself, which is
    // why the check above is needed. The condition drops null and empty texts alike.
    QSqlQuery q = m_db.query(QStringLiteral("select distinct %1 from ProductItem where ifnull(%1,'')<>'' order by 1").arg(column));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

} // namespace quellix
