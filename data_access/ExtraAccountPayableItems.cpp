/*
 * Lists the items an extra card account may pay for with one query, where an allowing rule
 * (intType 1) lets an item in and a single matching forbidding rule (intType 2) shuts it out.
 */
#include "ExtraAccountPayableItems.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace quellix {

QList<ExtraAccountPayableItem> ExtraAccountPayableItems(DbConnection &db, int cateId, int dataType, int category)
{
    // A rule matches its item's data type (1 services, 2 products), its
    // category or the item itself; "every item" (kind 1) only allows, as a
    // forbidden one would shut the account.
    static const QString matches = QStringLiteral("(r.intItemCate=2 and r.intItemID=p.intDataType+1) "
                                                  "or (r.intItemCate=3 and r.intItemID=p.intProItemType) "
                                                  "or (r.intItemCate=4 and r.intItemID=p.intID)");
    // Values bind in the order of the "?" marks, so each argument is passed twice. With an
    // allowing rule of kind 1 and a forbidding rule of kind 3 on category 7, the active items
    // outside category 7 come back. An item whose category is null matches no kind 3 rule.
    QSqlQuery q = db.query(
        QStringLiteral("select p.intID, p.intDataType, ifnull(p.intProItemType, 0), p.vhrCode, p.vhrName, "
                       "ifnull(c.vhrName, ''), ifnull(u.vhrName, '') from ProductItem p "
                       "left join BaseData c on c.intID=p.intProItemType left join BaseData u on u.intID=p.intUnit "
                       "where p.bitIsStop=0 and (?<0 or p.intDataType=?) and (?=0 or p.intProItemType=?) "
                       "and exists (select 1 from Card_ExtraAccountLimitItems r where r.intCEACID=? and r.intType=1 "
                       "and (r.intItemCate=1 or %1)) "
                       "and not exists (select 1 from Card_ExtraAccountLimitItems r where r.intCEACID=? and r.intType=2 "
                       "and (%1)) order by p.vhrCode, p.intID")
            .arg(matches),
        {dataType, dataType, category, category, cateId, cateId});
    QList<ExtraAccountPayableItem> out;
    // Columns are read by position, so the select list and this order must change together.
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toString(),
                    q.value(5).toString(), q.value(6).toString()});
    return out;
}

} // namespace quellix
