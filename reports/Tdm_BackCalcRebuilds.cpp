// The rebuilds of the four day tables: each replaces a range's rows by one
// delete and one insert ... select over the bills and card operations, inside
// one transaction, so a rebuild that fails (or a process killed half-way)
// leaves the range's old rows until the next rebuild.
#include "Tdm_BackCalc.h"

#include "DayTurnoverRows.h"

#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"

#include <algorithm>

namespace quellix {

namespace {

// "(?/*day*/)" in a statement is the day its rows fall on, as the day tables
// keep it. Each run of a statement covers one day, so the day is bound once
// per run (see withDay) instead of being worked out from every row's date.

struct Uploadable
{
    const char *table;
    const char *key;
    const char *startText;
    const char *endText;
    const char *remember;   // the rows already on the server
    const char *sameKeys;   // a new row with the remembered row's keys
};

const Uploadable kUploadable[] = {
    {"Empl_DayItemTurnover", "empl_dayitemturnover", "刷新时间段员工项目业绩开始", "刷新时间段员工项目业绩完成",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intKey2,intUploadID) select 1,dtmDate,"
     "intEmployeeID,intItemID,intUploadID from Empl_DayItemTurnover where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intEmployeeID=r.intKey and n.intItemID=r.intKey2"},
    {"Empl_DayTurnoverTotal", "empl_dayturnovertotal", "刷新时间段员工综合业绩开始", "刷新时间段员工综合业绩完成",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intUploadID) select 2,dtmDate,intEmployeeID,"
     "intUploadID from Empl_DayTurnoverTotal where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intEmployeeID=r.intKey"},
    {"Item_DayTurnover", "item_dayturnover", "刷新时间段项目业绩", "刷新时间段项目业绩",
     "Insert into Sys_SvrRecordReadyRemoveSet(intCate,dtmDate,intKey,intUploadID) select 3,dtmDate,intItemID,"
     "intUploadID from Item_DayTurnover where (intUploadID<>0) and (dtmDate>=?) and (dtmDate<?)",
     "n.intItemID=r.intKey"},
};

// The three tables of the sale bills (an employee's figures per item and
// day, an employee's day totals, an item's day totals) are summed from one
// reading of the day's lines and serving rows (DayTurnoverRows): any of them,
// or all three.
//
// Category 1 takes the serving rows of settled bills and the card-operation
// commissions mapped to an item. A bill merged into a parent is settled by
// its parent (the parent's account time counts) and counts under its own
// day; the rebuild of the parent's day rebuilds the children's days with it
// (see mergedChildDays).
//
// Category 2 takes every serving row of the day's settled bills and every
// valid card-operation commission, with the counts of bills, deposits and
// new cards the employee took part in.
//
// Category 3 takes every line of the day's settled bills.

// The columns each table's rows give, in order.
const char *const kEmployeeItemColumns =
    "intEmployeeID,intItemID,dtmDate,intGCount_M,decAmount_M,intGCount_MS,decAmount_MS,intGCount_F,decAmount_F,intGCount_FS,"
    "decAmount_FS,decTurnover_M,decTurnover_MS,decTurnover_F,decTurnover_FS,decServeTurnover,decServeTurnover_S,"
    "decProductTurnover,decProductTurnover_S,decServeGainMoney,decServeGainMoney_S,decProductGainMoney,decProductGainMoney_S,"
    "intUploadMark";
const char *const kEmployeeTotalColumns =
    "intEmployeeID,dtmDate,intSpecifyCount_F,intSpecifyCount_F_2,intSpecifyCount_M,intSpecifyCount_M_2,intNSpecifyCount_F,"
    "intNSpecifyCount_F_2,intNSpecifyCount_M,intNSpecifyCount_M_2,decSItemTurnover,decSItemTurnover_2,decPItemTurnover,"
    "decPItemTurnover_2,decCardGainMoney,decFundTurnover_NC,decFundTurnover_OC,decSpecifyTurnover_F,decSpecifyTurnover_F_2,"
    "decSpecifyTurnover_M,decSpecifyTurnover_M_2,decNSpecifyTurnover_F,decNSpecifyTurnover_F_2,decNSpecifyTurnover_M,"
    "decNSpecifyTurnover_M_2,decItemGainMoney_SItem,decItemGainMoney_SItem_2,decItemGainMoney_PItem,decItemGainMoney_PItem_2,"
    "intSaleBillCount_F,intSaleBillCount_F_2,intSaleBillCount_M,intSaleBillCount_M_2,intSaveMoneyBillCount,intCreateCardCount,"
    "intUploadMark";

const char *const kItemColumns =
    "dtmDate,intItemID,decAmount,decAmount_Time,decAmount_Specify,decTotalMoney,decRealMoney,decAmount_M,decAmount_MS,decAmount_F,"
    "decAmount_FS,decTurnover_M,decTurnover_MS,decTurnover_F,decTurnover_FS,intUploadMark";

// One card's (or every card's) money movements per day: card payments,
// packages bought, counted settlements, deposits and withdrawals.
const char *const kCardInsert =
    "with b as (select intID, intCardID, (?/*day*/) as dtmDate from Sale_Bill"
    "  where intBackOut=0 and dtmFillDate>=? and dtmFillDate<?),"
    " src as ("
    " select b.dtmDate, pd.intCardID as card, 0 f1, 0 f2, sum(ifnull(pd.decPayMoney,0)) c1, sum(ifnull(pd.decRealMoney,0)) c2,"
    "  0 w1, 0 w2, 0 pm, 0 pc, 0 fx, sum(ifnull(pd.decAddCent,0)) ca, 0 cp, 0 cc, 0 cx"
    " from Sale_BillPayDetails pd join b on b.intID=pd.intBillID where pd.intType=1 and pd.intPayMode=2"
    " group by b.dtmDate, pd.intCardID"
    " union all"
    " select b.dtmDate, b.intCardID, sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decFundMoney,0) else 0 end), 0, 0, 0, 0,"
    "  sum(case when i.intType=3 and i.intItemID=-1 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=3 and i.intItemID=-2 then ifnull(i.decMoney,0) else 0 end),"
    "  sum(case when i.intType=3 and i.intItemID>0 then ifnull(i.decMoney,0) else 0 end), 0, 0, 0, 0"
    " from Sale_PackageInnerItems i join Sale_BillEntry l on l.intID=i.intSaleEntryID join b on b.intID=l.intBillID"
    " group by b.dtmDate, b.intCardID"
    " union all"
    " select b.dtmDate, b.intCardID, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    "  sum(case when t.intAccountCate=5 then ifnull(t.decPayMoney,0) else 0 end),"
    "  sum(case when t.intAccountCate=3 then ifnull(t.decPayMoney,0) else 0 end),"
    "  sum(case when t.intAccountCate=7 then ifnull(t.decPayMoney,0) else 0 end)"
    " from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID join b on b.intID=pd.intBillID"
    " where pd.intType=1 and pd.intPayMode=7 group by b.dtmDate, b.intCardID"
    " union all"
    " select (?/*day*/), intMemberCardID, sum(ifnull(decAccountMoney,0)), sum(ifnull(decFundMoney,0)), 0, 0, 0, 0,"
    "  sum(ifnull(decPresentMoney,0)), sum(ifnull(decPresentCent,0)), 0, 0, 0, 0, 0"
    " from SaveMoneyBill where ifnull(dtmBillDate,'')<>'' and dtmBillDate>=? and dtmBillDate<?"
    " group by (?/*day*/), intMemberCardID"
    " union all"
    " select (?/*day*/), intCardID, 0, 0, 0, 0, sum(ifnull(decMoney,0)), sum(ifnull(decMoney,0)), 0, 0, 0, 0, 0, 0, 0"
    " from Card_WithdrawalRecords where ifnull(dtmBillDate,'')<>'' and dtmBillDate>=? and dtmBillDate<?"
    " group by (?/*day*/), intCardID)"
    " insert into Card_DayOperateHistory(dtmDate,intCardID,decFundMoney,decFundMoney_2,decConsumeMoney,decConsumeMoney_2,"
    " decWithdrawalMoney,decWithdrawalMoney_2,decPresentMoney,decPresentCent,decFundExtraMoney,decConsumeAddCent,"
    " decConsumePresentMoney,decConsumeCent,decConsumeExtraMoney,intUploadMark)"
    " select dtmDate, card, sum(f1), sum(f2), sum(c1), sum(c2), sum(w1), sum(w2), sum(pm), sum(pc), sum(fx), sum(ca),"
    "  sum(cp), sum(cc), sum(cx), null from src where (?<=0 or card=?) group by dtmDate, card";

// The statement without its insert clause: the rows it would write.
QString selectOnly(const char *statement)
{
    QString sql = QString::fromUtf8(statement);
    const qsizetype insert = sql.indexOf(QLatin1String(" insert into "));
    const qsizetype select = sql.indexOf(QLatin1String(") select "), insert);
    return sql.left(insert) + sql.mid(select + 1);
}

// A table's new rows, read before the write transaction begins, so the
// database's write lock is held only for the short delete and the inserts
// and the cashier's commits are not kept waiting by a rebuild's reading. A
// day gives a few rows per table; holding them here rather than in a scratch
// table of the connection spares every day a scratch write and its journal.
struct NewRows
{
    QString insert;              // one row's insert statement
    QList<QVariantList> values;  // the rows, in the statement's order
};

QString insertInto(const QString &table, const QString &columns)
{
    const QString marks = QStringLiteral("?,").repeated(columns.count(QLatin1Char(',')) + 1).chopped(1);
    return QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns, marks);
}

// Columns [from, from + count) of each record.
void appendRows(QList<QVariantList> &to, const QSqlRecord &r, int from, int count)
{
    QVariantList row;
    row.reserve(count);
    // An empty value is bound as an empty value, not as an empty text.
    for (int i = from; i < from + count; ++i)
        row.append(r.isNull(i) ? QVariant() : r.value(i));
    to.append(std::move(row));
}

// The rows of an insert ... select statement, one run per day range.
NewRows readNewRows(DbConnection &db, const char *statement, const QString &table, const QList<QVariantList> &runs)
{
    // The table's name is followed by its column list only in the insert clause.
    const QString sql = QString::fromUtf8(statement);
    const qsizetype open = sql.indexOf(table + QLatin1Char('(')) + table.size() + 1;
    const qsizetype close = sql.indexOf(QLatin1String(") select "), open);
    NewRows rows{insertInto(table, sql.mid(open, close - open)), {}};
    const QString read = selectOnly(statement);
    for (const QVariantList &values : runs)
        for (const QSqlRecord &r : db.records(read, values))
            appendRows(rows.values, r, 0, r.count());
    return rows;
}

void writeNewRows(DbConnection &db, const NewRows &rows)
{
    for (const QVariantList &row : rows.values)
        db.exec(rows.insert, row);
}

// A range [start, end) as bound texts of the columns it is compared with
// (DbDate::toBoundText: card operations and deposit bills keep their business
// day as a bare date, the bills their moments, older rows either); day is
// the day table's date text of the rows when the range lies within one day.
struct DayRange
{
    QString start, end, day;
};

QString dayTableDate(const QDate &d)
{
    return DbDate::toText(QDateTime(d, QTime(0, 0)));
}

// [start, end) cut at midnights: one run of a statement per day.
QList<DayRange> daysOf(const QDateTime &start, const QDateTime &end)
{
    QList<DayRange> days;
    for (QDate d = start.date(); d.isValid() && QDateTime(d, QTime(0, 0)) < end; d = d.addDays(1)) {
        const QDateTime day(d, QTime(0, 0)), next(d.addDays(1), QTime(0, 0));
        const QDateTime from = std::max(start, day), to = std::min(end, next);
        if (from < to)
            days.append({DbDate::toBoundText(from), DbDate::toBoundText(to), dayTableDate(d)});
    }
    return days;
}

// A statement's values with the run's day put in at each day placeholder.
QVariantList withDay(const char *statement, const QVariantList &values, const QString &day)
{
    const QLatin1String marker("/*day*/");
    QVariantList all;
    qsizetype next = 0;
    for (const char *c = statement; *c; ++c)
        if (*c == '?')
            all.append(QLatin1String(c + 1, marker.size()) == marker ? QVariant(day) : values.value(next++));
    return all;
}

// The days outside [s, e) of the bills merged into a parent of [s, e). Such a
// bill counts in its parent's rebuild but under its own day; rewriting those
// whole days with the range keeps a rebuild to deleting exactly the days it
// writes, so rebuilding any day again, in any order, gives the same rows.
const char *const kMergedChildDays =
    "select distinct date(c.dtmFillDate), date(c.dtmFillDate,'+1 day'), strftime('%Y-%m-%d 00:00:00',c.dtmFillDate)"
    " from Sale_Bill p join Sale_Bill c on c.intParentBillID=p.intID"
    " where p.dtmFillDate>=? and p.dtmFillDate<? and (c.dtmFillDate<? or c.dtmFillDate>=?) order by 1";

QList<DayRange> mergedChildDays(DbConnection &db, const QString &s, const QString &e)
{
    QList<DayRange> days;
    for (const QSqlRecord &r : db.records(QString::fromLatin1(kMergedChildDays), {s, e, s, e}))
        days.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return days;
}

// The new rows of the sale bills' tables asked for (by category, null: not
// asked for) over the days, and of the merged child days for category 1.
void readDayRows(DbConnection &db, const QList<DayRange> &days, const QList<DayRange> &mergedDays, NewRows *const byCategory[3],
                 const QVariant marks[3])
{
    const QString tables[3] = {QStringLiteral("Empl_DayItemTurnover"), QStringLiteral("Empl_DayTurnoverTotal"),
                               QStringLiteral("Item_DayTurnover")};
    const char *const columns[3] = {kEmployeeItemColumns, kEmployeeTotalColumns, kItemColumns};
    for (int c = 0; c < 3; ++c)
        if (byCategory[c])
            byCategory[c]->insert = insertInto(tables[c], QString::fromLatin1(columns[c]));
    const auto valuesOf = [&](int c) { return byCategory[c] ? &byCategory[c]->values : nullptr; };
    for (const DayRange &r : days)
        DayTurnoverRows::Read(db, r.start, r.end, r.day, {valuesOf(0), valuesOf(1), valuesOf(2), marks[0], marks[1], marks[2]});
    if (byCategory[0])
        for (const DayRange &r : mergedDays)
            DayTurnoverRows::Read(db, r.start, r.end, r.day, {valuesOf(0), nullptr, nullptr, marks[0], {}, {}});
}

// Replaces the table's rows of the ranges by the new rows in one transaction,
// and queues the server's deletes of the rows it had that are gone.
void writeUploadable(DbConnection &db, int category, const QList<DayRange> &ranges, const NewRows &rows)
{
    const Uploadable &u = kUploadable[category - 1];
    const QString table = QString::fromLatin1(u.table);
    DbTransaction tx(db);
    bool uploaded = false;
    for (const DayRange &r : ranges) {
        // Only rows handed to the queue or already on the server need their
        // uploads dropped or their server copies deleted; most days have none.
        const bool onServer = db.scalar(QStringLiteral("select exists (select 1 from %1 where (dtmDate>=?) and (dtmDate<?) and "
                                                       "(intUploadMark=1 or ifnull(intUploadID,0)<>0))")
                                            .arg(table),
                                        {r.start, r.end}, 0)
                                  .toInt()
            != 0;
        if (onServer) {
            db.exec(QStringLiteral("delete from sys_UploadRecordsQueue where (intStatus is null or intStatus=0) and vhrTable=? "
                                   "and intKeyID in (select intID from %1 where (dtmDate>=?) and (dtmDate<?))")
                        .arg(table),
                    {QString::fromLatin1(u.key), r.start, r.end});
            if (!uploaded)
                db.exec(QStringLiteral("delete from Sys_SvrRecordReadyRemoveSet where intCate=?"), {category});
            db.exec(QString::fromLatin1(u.remember), {r.start, r.end});
            uploaded = true;
        }
        db.exec(QStringLiteral("delete from %1 where (dtmDate>=?) and (dtmDate<?)").arg(table), {r.start, r.end});
    }
    writeNewRows(db, rows);
    if (uploaded)
        db.exec(QStringLiteral("insert into sys_UploadRecordsQueue(vhrTable,intKeyID,intAction) select ?, r.intUploadID, 2 "
                               "from Sys_SvrRecordReadyRemoveSet r where r.intCate=? and not exists (select 1 from %1 n "
                               "where n.dtmDate=r.dtmDate and %2)")
                    .arg(table, QString::fromLatin1(u.sameKeys)),
                {QString::fromLatin1(u.key), category});
    tx.commit();
}

} // namespace

int Tdm_BackCalc::ReadDayFigures(DbConnection &db, const QDateTime &start, const QDateTime &end)
{
    const QVariant none;
    int rows = 0;
    for (const DayRange &r : daysOf(start, end)) {
        QList<QVariantList> employeeItems, totals, items;
        DayTurnoverRows::Read(db, r.start, r.end, r.day, {&employeeItems, &totals, &items, none, none, none});
        rows += int(employeeItems.size() + totals.size() + items.size());
        rows += int(db.records(selectOnly(kCardInsert), withDay(kCardInsert, {r.start, r.end, r.start, r.end, r.start, r.end, 0, 0}, r.day))
                        .size());
    }
    return rows;
}

void Tdm_BackCalc::rebuildUploadables(DbConnection *given, const std::vector<int> &categories, const QDateTime &start,
                                      const QDateTime &end, std::vector<std::exception_ptr> *failures)
{
    const QString s = DbDate::toBoundText(start), e = DbDate::toBoundText(end);
    // Taken in the order of the categories, as every rebuild takes them.
    std::vector<std::unique_lock<std::mutex>> tableLocks;
    for (int category : categories)
        tableLocks.emplace_back(m_tableLocks[category - 1]);
    DbConnection &db = given ? *given : calcDb();
    for (int category : categories)
        log(QString::fromUtf8(kUploadable[category - 1].startText));
    // Inside a catch block: the category's end text, then its failure goes to
    // the caller, or is kept for it when the caller rebuilds several tables.
    const auto failed = [&](std::size_t i) {
        log(QString::fromUtf8(kUploadable[categories[i] - 1].endText));
        if (!failures)
            throw;
        failures->at(i) = std::current_exception();
    };
    const auto markOf = [this](int category) {
        const bool on = category == 1   ? m_uploadEmployeeItemTurnover.load()
                        : category == 2 ? m_uploadEmployeeTurnover
                                        : m_uploadItemTurnover;
        return on ? QVariant(0) : QVariant();
    };
    std::vector<NewRows> rows(categories.size());
    // The range's rows are deleted at once; they are computed a day at a
    // time, with the days of merged bills of the range for category 1.
    const QList<DayRange> days = daysOf(start, end);
    QList<DayRange> merged;
    try {
        NewRows *byCategory[3] = {};
        for (std::size_t i = 0; i < categories.size(); ++i)
            byCategory[categories[i] - 1] = &rows[i];
        if (byCategory[0])
            merged = mergedChildDays(db, s, e);
        const QVariant marks[3] = {markOf(1), markOf(2), markOf(3)};
        readDayRows(db, days, merged, byCategory, marks);
    } catch (...) {
        for (std::size_t i = 0; i < categories.size(); ++i)
            failed(i);
        return;
    }
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const int category = categories[i];
        QList<DayRange> ranges{{s, e, {}}};
        if (category == 1)
            ranges += merged;
        try {
            writeUploadable(db, category, ranges, rows[i]);
        } catch (...) {
            failed(i);
            continue;
        }
        log(QString::fromUtf8(kUploadable[category - 1].endText));
    }
}

void Tdm_BackCalc::CalcEmployeeItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadables(db, {1}, start, end);
}

void Tdm_BackCalc::CalcEmployeeTurnoverTotal(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadables(db, {2}, start, end);
}

void Tdm_BackCalc::CalcItemTurnover(DbConnection *db, const QDateTime &start, const QDateTime &end)
{
    rebuildUploadables(db, {3}, start, end);
}

void Tdm_BackCalc::CalcCardOperateHistory(int cardId, DbConnection *given, const QDateTime &start, const QDateTime &end)
{
    const QString s = DbDate::toBoundText(start), e = DbDate::toBoundText(end);
    std::lock_guard tableLock(m_tableLocks[3]);
    DbConnection &db = given ? *given : calcDb();
    log(QStringLiteral("刷新时间段卡操作历史开始"));
    try {
        QList<QVariantList> runs;
        for (const DayRange &r : daysOf(start, end))
            runs.append(withDay(kCardInsert, {r.start, r.end, r.start, r.end, r.start, r.end, cardId, cardId}, r.day));
        const NewRows rows = readNewRows(db, kCardInsert, QStringLiteral("Card_DayOperateHistory"), runs);
        DbTransaction tx(db);
        if (cardId > 0)
            db.exec(QStringLiteral("delete from Card_DayOperateHistory where dtmDate>=? and dtmDate<? and intCardID=?"),
                    {s, e, cardId});
        else
            db.exec(QStringLiteral("delete from Card_DayOperateHistory where dtmDate>=? and dtmDate<?"), {s, e});
        writeNewRows(db, rows);
        tx.commit();
    } catch (...) {
        log(QStringLiteral("刷新时间段卡操作历史结束"));
        throw;
    }
    log(QStringLiteral("刷新时间段卡操作历史结束"));
}

} // namespace quellix
