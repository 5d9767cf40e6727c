/*
 * Reads the items that can be sold and offers them in two ways. Reload copies the whole list into
 * m_rows, and Filter narrows that copy in memory without touching the database, so it finds
 * nothing until Reload has run. Search uses none of that state and runs its own query on each
 * call. Both queries share one column list and one row reader.
 */
#include "SaleItemPickList.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Reads by position, so the order here must match kPickColumns. The short code is upper-cased
// because Filter compares it with an upper-cased key.
SaleItemPickList::Row pickRowOf(const QSqlQuery &q)
{
    SaleItemPickList::Row r;
    r.id = q.value(0).toInt();
    r.dataType = q.value(1).toInt();
    r.shortCode = q.value(2).toString().toUpper();
    r.code = q.value(3).toString();
    r.name = q.value(4).toString();
    r.unit = q.value(5).toString();
    r.outPrice = q.value(6).toDouble();
    r.globalCode = q.value(7).toString();
    return r;
}

const QString kPickColumns = QStringLiteral(
    "select a.intID, a.intDataType, a.vhrShortCode, a.vhrCode, a.vhrName, u.vhrName, a.decOutPrice, a.vhrGlobalCode "
    "from ProductItem a left join BaseData u on u.intID=a.intUnit ");

} // namespace

void SaleItemPickList::Reload(DbConnection &db)
{
    m_rows.clear();
    QSqlQuery q = db.query(kPickColumns
                           + QStringLiteral("where a.bitIsStop=0 and ifnull(a.intNotSell,0)=0 "
                                            "order by upper(a.vhrShortCode), a.intID"));
    while (q.next())
        m_rows.push_back(pickRowOf(q));
    m_loaded = true;
}

std::vector<SaleItemPickList::Row> SaleItemPickList::Filter(const QString &key, int kind, bool headShopOnly) const
{
    std::vector<Row> out;
    const QString upper = key.toUpper();
    for (const Row &r : m_rows) {
        // The kind is one above the stored data type: kind 2 keeps the rows of type 1, the
        // products.
        if (r.dataType != kind - 1)
            continue;
        if (!upper.isEmpty() && !r.shortCode.contains(upper))
            continue;
        if (headShopOnly && r.globalCode.isEmpty())
            continue;
        out.push_back(r);
    }
    return out;
}

std::vector<SaleItemPickList::Row> SaleItemPickList::Search(DbConnection &db, const QString &key, bool product)
{
    QString sql = kPickColumns + QStringLiteral("where a.intDataType=? and ifnull(a.bitIsStop,0)=0 and "
                                                "ifnull(a.intNotSell,0)=0 and a.intID>0");
    QVariantList params{product ? 1 : 0};
    // Trimming only decides whether there is a key; the pattern keeps the spaces as typed.
    if (!key.trimmed().isEmpty()) {
        // The key is matched as typed; its own % and _ match themselves.
        sql += QStringLiteral(" and (a.vhrCode like ? escape '\\' or a.vhrName like ? escape '\\' or "
                              "a.vhrShortCode like ? escape '\\')");
        QString escaped = key;
        // The backslash goes first; done later, it would double the ones just put before % and _.
        // A key of 5% gives the pattern %5\%%.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString pattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        params << pattern << pattern << pattern;
    }
    sql += QStringLiteral(" order by a.vhrCode");
    std::vector<Row> out;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        out.push_back(pickRowOf(q));
    return out;
}

} // namespace quellix
