/*
 * Reads the items in use with their operations in one query and turns them into flat rows, then
 * marks each item's block of rows with its first operation and the texts the grid shows. The value
 * columns are built apart from the rows. The same `distMember` flag must go to the columns and to
 * their titles, since it decides whether card bills get columns and whether titles name the bill
 * kind.
 */
#include "ItemGainRows.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

QList<ItemGainRows::Row> ItemGainRows::Load(DbConnection &db)
{
    // An item's own steps come first; only an item without any takes the
    // operations of its own operation kind, else of its category's. The
    // fifth column orders an item's first operation: the first step stored,
    // or the kind's operation of the lowest code.
    QSqlQuery q = db.query(QStringLiteral(
        "select p.intID, p.intDataType, p.intProItemType, p.vhrCode, p.vhrName, p.vhrShortCode, p.intGainType, "
        "p.decGainValue, p.intGainType_A, p.decGainValue_A, p.bitCostPercent, p.decCost, "
        "o.opID, o.op2ID, o.vhrCode, o.vhrName, o.decRate, o.firstRank "
        "from ProductItem p left join ("
        " select s.intItemID as itemID, s.intID as opID, 0 as op2ID, s.vhrCode, s.vhrName, s.decRate, "
        "  s.intID as firstRank from SvrItemOperate s "
        " union all "
        " select i.intID, 0, d.intID, d.vhrCode, d.vhrName, d.decRate, 0 from ProductItem i "
        "  inner join Item_OperateDetails d on d.intOperateKindID=ifnull("
        "   (select k.intOperateKindID from Item_DefaultOperate k where k.intItemID=i.intID order by k.intID limit 1),"
        "   (select k.intOperateKindID from ItemCate_DefaultOperate k where k.intCateID=i.intProItemType "
        "    order by k.intID limit 1)) "
        "  where not exists (select 1 from SvrItemOperate s2 where s2.intItemID=i.intID)"
        ") o on o.itemID=p.intID "
        "where p.bitIsStop=0 order by p.vhrCode, p.intID, o.vhrCode, o.opID, o.op2ID"));
    // The query's order by code and id keeps an item's rows together, which the block handling
    // below relies on.
    QList<Row> rows;
    int blockStart = 0;
    // Takes the block from `start` to the end of the list, so it must run before the next item's
    // first row is appended.
    auto closeBlock = [&rows](int start) {
        // The first operation: the lowest step id, else the first by code.
        int first = start;
        // Step ids 12, 7, 9 make 7 the first. Operations of a kind have `operateId` 0 on each row,
        // so `first` stays at the block's start, the lowest code by the query's order.
        for (int i = start; i < rows.size(); ++i)
            if (rows[i].operateId != 0 && rows[i].operateId < rows[first].operateId)
                first = i;
        const int firstId = rows[first].operateId != 0 ? rows[first].operateId : rows[first].operateId2;
        for (int i = start; i < rows.size(); ++i) {
            Row &r = rows[i];
            r.firstOperateId = firstId;
            if (r.operateId == 0 && r.operateId2 == 0) {
                r.shownCode = r.code;
                r.shownShortCode = r.shortCode;
                r.shownName = r.name;
            } else if (i == first) {
                r.shownCode = r.code;
                r.shownShortCode = r.shortCode;
                r.shownName = r.name + QStringLiteral(" -> ") + r.operateName;
            } else {
                // The padding has as many spaces as the name has characters, and the codes stay
                // empty.
                r.shownName = QString(r.name.size(), QLatin1Char(' ')) + QStringLiteral(" -> ") + r.operateName;
            }
        }
    };
    while (q.next()) {
        Row r;
        r.itemId = q.value(0).toInt();
        if (!rows.isEmpty() && rows.last().itemId != r.itemId) {
            closeBlock(blockStart);
            blockStart = int(rows.size());
        }
        r.dataType = q.value(1).toInt();
        r.proItemType = q.value(2).toInt();
        r.code = q.value(3).toString();
        r.name = q.value(4).toString();
        r.shortCode = q.value(5).toString();
        // An item without operations has nulls from the left join here, which read as 0 and an
        // empty text.
        r.operateId = q.value(12).toInt();
        r.operateId2 = q.value(13).toInt();
        r.operateCode = q.value(14).toString();
        r.operateName = q.value(15).toString();
        // Kept as a variant, like the values of `cellRow` below, so that null stays distinct from
        // 0.
        r.operateRate = q.value(16);
        ItemRuleCells::ItemRow &c = r.cellRow;
        c.itemId = r.itemId;
        c.operateId = r.operateId;
        c.operateId2 = r.operateId2;
        c.gainType = q.value(6);
        c.gainValue = q.value(7);
        c.gainTypeA = q.value(8);
        c.gainValueA = q.value(9);
        c.costPercent = q.value(10);
        c.cost = q.value(11);
        c.operateRate = r.operateRate;
        rows.append(r);
    }
    // No following item closes the last block. An empty result has no block, and indexing it would
    // run past the list.
    if (!rows.isEmpty())
        closeBlock(blockStart);
    return rows;
}

QList<ItemGainRows::ValueColumn> ItemGainRows::Columns(bool distMember)
{
    QList<ValueColumn> columns;
    // The nesting fixes both order and ids, so an id depends on the flag: the walk-in performance
    // rate for bill kind 1 is 5 of 8 columns without card bills, but 9 of 16 with them.
    for (int mode = 1; mode <= 2; ++mode)
        for (int billKind = 1; billKind <= (distMember ? 2 : 1); ++billKind)
            for (const bool designated : {false, true})
                for (const bool rate : {true, false})
                    columns.append({int(columns.size()) + 1, billKind, designated, rate, mode});
    return columns;
}

QString ItemGainRows::Title(const ValueColumn &column, bool distMember)
{
    // Bill kind 2, designated, mode 2 and fixed gives "划卡|指定客|固定业绩".
    QString title;
    if (distMember)
        title += column.billKind == 2 ? QStringLiteral("划卡|") : QStringLiteral("非划卡|");
    title += column.designated ? QStringLiteral("指定客|") : QStringLiteral("非指定客|");
    if (column.settingMode == 1)
        title += column.rate ? QStringLiteral("提成率 %") : QStringLiteral("固定提成");
    else
        title += column.rate ? QStringLiteral("业绩率 %") : QStringLiteral("固定业绩");
    return title;
}

} // namespace quellix
