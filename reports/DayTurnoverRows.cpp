#include "DayTurnoverRows.h"

#include "SqliteSum.h"
#include "SqliteValue.h"

#include "core/sys/DbConnection.h"
#include "core/sys/SqliteCursor.h"

#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace quellix {

namespace {

using V = SqliteValue;

// Every line of the day's not voided, settled bills with each of its serving
// rows (a line without one comes once, with an empty serving row), its bill
// and its item's kind, in the order SQLite walks them (the bills by their
// fill-date index, each bill's lines, each line's serving rows): the order
// every sum below adds in. `settled` (12) tells a bill merged into a parent
// by the parent's account time; 13 is the serving row's own key. For the
// item table (when the first two values are 1), the line's total and real
// money and whether it was paid on a count card with times counted (16) or
// picked without (17), under a payment of its own bill.
// A bill is a walk-in bill unless a member card is its buyer: a customer
// without card, chosen from the customer list (kind 4), is counted with the
// walk-ins, as the day's figures count it. A serving row the cashier saved
// without a turnover (no turnover rule set) reads as its share of the line,
// the whole line when no rate is set either, as the day's figures read it.
const char *const kLineRows =
    "select b.intID, b.intBuyerSex, (ifnull(b.intBuyerType,0)<>3), (b.intBuyerType=3), l.intID, l.intItemID,"
    " ifnull(l.decAmount,0), p.intDataType, e.intEmployeeID, ifnull(e.bitIsAssigner,0),"
    " case when e.intID is null then 0 else ifnull(e.decTurnoverMoney,"
    "  ifnull(l.decDiscountTotal,0)*ifnull(e.decTurnoverRate,100)/100.0) end,"
    " ifnull(e.decGainMoney,0),"
    " ifnull(case when b.intParentBillID is null then b.dtmAccountTime"
    "  else ifnull((select ifnull(a.dtmAccountTime,'') from Sale_Bill a where a.intID=b.intParentBillID), b.dtmAccountTime)"
    "  end,'')<>'', e.intID, ifnull(l.decTotal,0), ifnull(l.decDiscountTotal,0),"
    " case when ? then exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "  where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)>0) else 0 end,"
    " case when ? then exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "  where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)=0) else 0 end"
    " from Sale_Bill b cross join Sale_BillEntry l on l.intBillID=b.intID left join Sale_EntryEmployee e on e.intSaleEntryID=l.intID"
    " left join ProductItem p on p.intID=l.intItemID"
    " where b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0";

// The valid card-operation commissions mapped to an item, dated by the
// operation's bill date or, without one, its time: per item and employee
// the rows, the gain and the turnover (the amount when there is none).
const char *const kCardItems =
    "with ops as ("
    " select intID from Card_OperateRecords where dtmBillDate>=? and dtmBillDate<?"
    " union all"
    " select intID from Card_OperateRecords where ifnull(dtmBillDate,'')='' and dtmTime>=? and dtmTime<?)"
    " select g.intEmployeeID, g.intMapItemID, count(*), sum(ifnull(g.decGainMoney,0)),"
    "  sum(ifnull(g.decTurnoverMoney,ifnull(g.decAmount,0)))"
    " from ops o join Member_CardOperateGainDetails g on g.intCORID=o.intID"
    " where g.bitValid<>0 and ifnull(g.intMapItemID,0)>0"
    " group by g.intMapItemID, g.intEmployeeID";

// The card figures of an employee's day: 1 the valid commissions' gain and
// the turnover of new cards and of deposits, 2 the deposits taken part in
// (walked from the day's deposits: the planner would otherwise scan every
// commission row ever written), 3 the new cards taken part in.
const char *const kCardTotals =
    "select 1, g.intEmployeeID, sum(ifnull(g.decGainMoney,0)),"
    "  sum(case when r.intType=1 then ifnull(g.decTurnoverMoney,0) else 0 end),"
    "  sum(case when r.intType=2 then ifnull(g.decTurnoverMoney,0) else 0 end)"
    " from Card_OperateRecords r join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where g.bitValid<>0 and r.dtmBillDate>=? and r.dtmBillDate<?"
    " group by g.intEmployeeID"
    " union all"
    " select 2, g.intEmployeeID, count(distinct m.intID), 0, 0"
    " from SaveMoneyBill m cross join Card_OperateRecords r on r.intBillID=m.intID"
    " cross join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where m.dtmBillDate>=? and m.dtmBillDate<? group by g.intEmployeeID"
    " union all"
    " select 3, g.intEmployeeID, count(distinct r.intID), 0, 0"
    " from Member_CardOperateGainDetails g join Card_OperateRecords r on r.intID=g.intCORID"
    " where r.intType=1 and r.dtmBillDate>=? and r.dtmBillDate<? group by g.intEmployeeID";

const V kZero = V::OfInt(0);

bool truth(const V &v) { return v.notZero(); }

// Lexicographic order of keys made of values.
template <std::size_t N>
struct Key
{
    std::array<V, N> v;
    bool operator<(const Key &o) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (const int c = V::Compare(v[i], o.v[i]); c != 0)
                return c < 0;
        return false;
    }
};

// ---- per line and employee (the per-item table) ----------------------------

// A line's rows of one employee: designated when any of them is, turnover and
// gain summed. The bill, sex, item, quantity and item kind are the line's.
struct LineGroup
{
    qint64 bill = 0;
    V sex, item, amt, dt, maxAsg;
    SqliteSum tv, gain;
};

// Per item, employee, guest sex and designation: the bills, and the lines'
// turnover, gain and quantity summed.
struct ItemGroup
{
    V dt;
    std::set<qint64> bills;
    SqliteSum tv, gain, amt;
};

// ---- per kind (the totals table) -------------------------------------------

struct KindGroup
{
    qint64 n = 0;
    SqliteSum tv, gain;
};

// The 33 figures of an employee's day, between the employee and the date and
// the upload mark: c1-c8 counts, t1-t4 item-kind turnovers, cg nc oc card
// figures, s1-s8 turnovers, g1-g4 gains, b1-b4 bill counts, dn deposits, cn
// new cards.
constexpr int kTotalFigures = 33;
constexpr int kCg = 12, kNc = 13, kOc = 14, kB1 = 27, kDn = 31, kCn = 32;
using TotalFigures = std::array<V, kTotalFigures>;

TotalFigures zeros()
{
    TotalFigures f;
    f.fill(kZero);
    return f;
}

// Which of the employee's part rows a figure of the total sums.
struct Parts
{
    bool sale = false;   // a sales or card-gain row: the employee has a row
    std::vector<TotalFigures> rows;
};

// ---- per kind of line (the item table) --------------------------------------

// Per item, guest sex, counted, picked on a card and designated: the lines'
// quantities, totals and real money.
struct LineKind
{
    SqliteSum amt, total, real;
};

// What one day's walk over the lines gathers for the tables asked for.
struct Gathered
{
    std::map<std::pair<qint64, V>, LineGroup> lines;   // per line and employee
    std::map<Key<6>, KindGroup> kinds;                 // per employee and kind
    std::map<Key<4>, std::set<qint64>> billsByKind;     // per employee and guest kind
    std::map<Key<5>, LineKind> lineKinds;               // per item and kind of line
};

void gather(DbConnection &db, const QString &start, const QString &end, const DayTurnoverRows::Tables &tables, Gathered &g)
{
    const bool employeeItems = tables.employeeItems, totals = tables.employeeTotals, items = tables.items;
    SqliteCursor rows(db, QString::fromLatin1(kLineRows), {items ? 1 : 0, items ? 1 : 0, start, end});
    // The line being read, for the item table: a line's rows come together,
    // and it is designated when any of its serving rows is.
    qint64 line = 0;
    bool inLine = false, designated = false;
    V lineSex, lineItem, lineAmt, lineTotal, lineReal, lineCounted, linePicked;
    const auto endLine = [&] {
        if (!inLine)
            return;
        LineKind &k = g.lineKinds[{{lineItem, lineSex, lineCounted, linePicked, V::OfInt(designated ? 1 : 0)}}];
        k.amt.add(lineAmt);
        k.total.add(lineTotal);
        k.real.add(lineReal);
        inLine = false;
    };
    while (rows.next()) {
        if (items && (!inLine || rows.int64(4) != line)) {
            endLine();
            inLine = true;
            line = rows.int64(4);
            designated = false;
            lineSex = V::Of(rows.value(1));
            lineItem = V::Of(rows.value(5));
            lineAmt = V::Of(rows.value(6));
            lineTotal = V::Of(rows.value(14));
            lineReal = V::Of(rows.value(15));
            lineCounted = V::Of(rows.value(16));
            linePicked = V::Of(rows.value(17));
        }
        if (rows.isNull(13))
            continue;   // a line without serving rows
        const V asg = V::Of(rows.value(9));
        if (items && asg.notZero())
            designated = true;
        if (!employeeItems && !totals)
            continue;
        const qint64 bill = rows.int64(0);
        const V sex = V::Of(rows.value(1)), walk = V::Of(rows.value(2)), mem = V::Of(rows.value(3));
        const V dt = V::Of(rows.value(7)), emp = V::Of(rows.value(8));
        const V tv = V::Of(rows.value(10)), gain = V::Of(rows.value(11));
        if (employeeItems && rows.int64(12) != 0 && emp.aboveZero()) {
            auto [at, added] = g.lines.try_emplace({rows.int64(4), emp});
            LineGroup &l = at->second;
            if (added) {
                l.bill = bill;
                l.sex = sex;
                l.item = V::Of(rows.value(5));
                l.amt = V::Of(rows.value(6));
                l.dt = dt;
                l.maxAsg = asg;
            } else if (V::Compare(asg, l.maxAsg) > 0) {
                l.maxAsg = asg;
            }
            l.tv.add(tv);
            l.gain.add(gain);
        }
        if (totals) {
            KindGroup &k = g.kinds[{{emp, V::OfInt(asg.notZero() ? 1 : 0), sex, walk, mem, dt}}];
            ++k.n;
            k.tv.add(tv);
            k.gain.add(gain);
            g.billsByKind[{{emp, sex, walk, mem}}].insert(bill);
        }
    }
    endLine();
}

// The item table's rows: per item, the kinds of line split into columns.
void itemRows(const QString &day, const QVariant &mark, const std::map<Key<5>, LineKind> &kinds, QList<QVariantList> &out)
{
    for (auto it = kinds.begin(); it != kinds.end();) {
        const V &item = it->first.v[0];
        std::array<SqliteSum, 13> sums;
        for (; it != kinds.end() && it->first.v[0] == item; ++it) {
            const bool f = it->first.v[1].is(1), m = it->first.v[1].is(2);
            const bool counted = truth(it->first.v[2]), picked = truth(it->first.v[3]), des = truth(it->first.v[4]);
            const V amt = it->second.amt.result(), total = it->second.total.result(), real = it->second.real.result();
            const auto when = [](bool c, const V &v) -> const V & { return c ? v : kZero; };
            const V *figures[13] = {&amt,
                                    &when(counted, amt),
                                    &when(picked, amt),
                                    &total,
                                    &real,
                                    &when(m && !des, amt),
                                    &when(m && des, amt),
                                    &when(f && !des, amt),
                                    &when(f && des, amt),
                                    &when(m && !des, real),
                                    &when(m && des, real),
                                    &when(f && !des, real),
                                    &when(f && des, real)};
            for (std::size_t i = 0; i < 13; ++i)
                sums[i].add(*figures[i]);
        }
        QVariantList row;
        row.reserve(16);
        row << day << item.toVariant();
        for (const SqliteSum &sum : sums)
            row << sum.result().toVariant();
        row << mark;
        out.append(std::move(row));
    }
}

// The employees' per-item table's rows: the sales part summed per item and employee,
// joined with the card part as a union joins (a card row identical to a
// sales row is written once), in the union's order.
void employeeItemRows(DbConnection &db, const QString &start, const QString &end, const QString &day, const QVariant &mark,
                      const std::map<std::pair<qint64, V>, LineGroup> &lines, QList<QVariantList> &out)
{
    // Lines taken in the order of line and employee.
    std::map<Key<4>, ItemGroup> groups;
    for (const auto &[key, line] : lines) {
        const V des = V::OfInt(line.maxAsg.notZero() ? 1 : 0);
        ItemGroup &g = groups[{{line.item, key.second, line.sex, des}}];
        g.dt = line.dt;
        g.bills.insert(line.bill);
        g.tv.add(line.tv.result());
        g.gain.add(line.gain.result());
        g.amt.add(line.amt);
    }
    // emp, item, the 20 figures.
    using Row = std::array<V, 22>;
    std::vector<Row> rows;
    for (auto it = groups.begin(); it != groups.end();) {
        const V &item = it->first.v[0], &emp = it->first.v[1];
        std::array<SqliteSum, 20> sums;
        for (; it != groups.end() && it->first.v[0] == item && it->first.v[1] == emp; ++it) {
            const V &sex = it->first.v[2];
            const bool des = it->first.v[3].notZero();
            const ItemGroup &g = it->second;
            const V n = V::OfInt(qint64(g.bills.size())), amt = g.amt.result(), tv = g.tv.result(), gain = g.gain.result();
            const auto when = [](bool c, const V &v) -> const V & { return c ? v : kZero; };
            const bool m = sex.is(2), f = sex.is(1), s0 = g.dt.is(0), s1 = g.dt.is(1);
            const V *figures[20] = {&when(m && !des, n),   &when(m && !des, amt), &when(m && des, n),    &when(m && des, amt),
                                    &when(f && !des, n),   &when(f && !des, amt), &when(f && des, n),    &when(f && des, amt),
                                    &when(m && !des, tv),  &when(m && des, tv),   &when(f && !des, tv),  &when(f && des, tv),
                                    &when(s0 && !des, tv), &when(s0 && des, tv),  &when(s1 && !des, tv), &when(s1 && des, tv),
                                    &when(s0 && !des, gain), &when(s0 && des, gain), &when(s1 && !des, gain),
                                    &when(s1 && des, gain)};
            for (int i = 0; i < 20; ++i)
                sums[std::size_t(i)].add(*figures[i]);
        }
        Row r;
        r[0] = emp;
        r[1] = item;
        for (int i = 0; i < 20; ++i)
            r[std::size_t(i) + 2] = sums[std::size_t(i)].result();
        rows.push_back(std::move(r));
    }
    const std::size_t sales = rows.size();
    for (const QSqlRecord &c : db.records(QString::fromLatin1(kCardItems), {start, end, start, end})) {
        const V n = V::OfInt(c.value(2).toLongLong()), gain = V::Of(c.value(3)), tv = V::Of(c.value(4));
        Row r;
        r.fill(kZero);
        r[0] = V::Of(c.value(0));
        r[1] = V::Of(c.value(1));
        r[2] = n;
        r[3] = n;
        r[10] = tv;
        r[14] = tv;
        r[18] = gain;
        const auto same = [&r](const Row &o) {
            return std::equal(o.begin(), o.end(), r.begin(), [](const V &a, const V &b) { return a == b; });
        };
        // The union keeps the later of two identical rows.
        const auto twin = std::find_if(rows.begin(), rows.begin() + qsizetype(sales), same);
        if (twin != rows.begin() + qsizetype(sales))
            *twin = r;
        else
            rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (const int c = V::Compare(a[i], b[i]); c != 0)
                return c < 0;
        return false;
    });
    for (const Row &r : rows) {
        QVariantList row;
        row.reserve(24);
        row << r[0].toVariant() << r[1].toVariant() << day;
        for (std::size_t i = 2; i < r.size(); ++i)
            row << r[i].toVariant();
        row << mark;
        out.append(std::move(row));
    }
}

// The totals table's rows: per employee, the sales figures summed per kind,
// the bill counts per guest kind, the card figures, the deposits and new
// cards, added up in that order; an employee with neither sales nor card
// gains gets no row.
void employeeTotalRows(DbConnection &db, const QString &start, const QString &end, const QString &day, const QVariant &mark,
               const std::map<Key<6>, KindGroup> &kinds, const std::map<Key<4>, std::set<qint64>> &billsByKind,
               QList<QVariantList> &out)
{
    std::map<V, Parts> employees;
    for (auto it = kinds.begin(); it != kinds.end();) {
        const V &emp = it->first.v[0];
        std::array<SqliteSum, kTotalFigures> sums;
        for (; it != kinds.end() && it->first.v[0] == emp; ++it) {
            const bool des = truth(it->first.v[1]), f = it->first.v[2].is(1), m = it->first.v[2].is(2);
            const bool walk = truth(it->first.v[3]), mem = truth(it->first.v[4]);
            const bool s0 = it->first.v[5].is(0), s1 = it->first.v[5].is(1);
            const KindGroup &k = it->second;
            const V n = V::OfInt(k.n), tv = k.tv.result(), gain = k.gain.result();
            const auto when = [](bool c, const V &v) -> const V & { return c ? v : kZero; };
            const V *figures[kTotalFigures] = {
                &when(des && f && walk, n),   &when(des && f && mem, n),   &when(des && m && walk, n),
                &when(des && m && mem, n),    &when(!des && f && walk, n), &when(!des && f && mem, n),
                &when(!des && m && walk, n),  &when(!des && m && mem, n),  &when(walk && s0, tv),
                &when(mem && s0, tv),         &when(walk && s1, tv),       &when(mem && s1, tv),
                nullptr,                      nullptr,                     nullptr,
                &when(des && f && walk, tv),  &when(des && f && mem, tv),  &when(des && m && walk, tv),
                &when(des && m && mem, tv),   &when(!des && f && walk, tv), &when(!des && f && mem, tv),
                &when(!des && m && walk, tv), &when(!des && m && mem, tv), &when(walk && s0, gain),
                &when(mem && s0, gain),       &when(walk && s1, gain),     &when(mem && s1, gain),
                nullptr,                      nullptr,                     nullptr,
                nullptr,                      nullptr,                     nullptr};
            for (int i = 0; i < kTotalFigures; ++i)
                if (figures[i])
                    sums[std::size_t(i)].add(*figures[i]);
        }
        TotalFigures row = zeros();
        for (int i = 0; i < kTotalFigures; ++i)
            if (!sums[std::size_t(i)].result().isNull())
                row[std::size_t(i)] = sums[std::size_t(i)].result();
        Parts &p = employees[emp];
        p.sale = true;
        p.rows.push_back(row);
    }
    for (auto it = billsByKind.begin(); it != billsByKind.end();) {
        const V &emp = it->first.v[0];
        std::array<SqliteSum, 4> sums;
        for (; it != billsByKind.end() && it->first.v[0] == emp; ++it) {
            const bool f = it->first.v[1].is(1), m = it->first.v[1].is(2);
            const bool walk = truth(it->first.v[2]), mem = truth(it->first.v[3]);
            const V nb = V::OfInt(qint64(it->second.size()));
            sums[0].add(f && walk ? nb : kZero);
            sums[1].add(f && mem ? nb : kZero);
            sums[2].add(m && walk ? nb : kZero);
            sums[3].add(m && mem ? nb : kZero);
        }
        TotalFigures row = zeros();
        for (int i = 0; i < 4; ++i)
            row[std::size_t(kB1 + i)] = sums[std::size_t(i)].result();
        employees[emp].rows.push_back(row);
    }
    // Card gains (1), then deposits (2), then new cards (3), as they come.
    for (const QSqlRecord &c : db.records(QString::fromLatin1(kCardTotals), {start, end, start, end, start, end})) {
        const int part = c.value(0).toInt();
        TotalFigures row = zeros();
        if (part == 1) {
            row[kCg] = V::Of(c.value(2));
            row[kNc] = V::Of(c.value(3));
            row[kOc] = V::Of(c.value(4));
        } else {
            row[part == 2 ? kDn : kCn] = V::Of(c.value(2));
        }
        Parts &p = employees[V::Of(c.value(1))];
        p.sale = p.sale || part == 1;
        p.rows.push_back(row);
    }
    for (const auto &[emp, parts] : employees) {
        if (!parts.sale)
            continue;
        QVariantList row;
        row.reserve(36);
        row << emp.toVariant() << day;
        for (int i = 0; i < kTotalFigures; ++i) {
            SqliteSum sum;
            for (const TotalFigures &r : parts.rows)
                sum.add(r[std::size_t(i)]);
            row << sum.result().toVariant();
        }
        row << mark;
        out.append(std::move(row));
    }
}

} // namespace

void DayTurnoverRows::Read(DbConnection &db, const QString &start, const QString &end, const QString &day, const Tables &tables)
{
    if (!tables.employeeItems && !tables.employeeTotals && !tables.items)
        return;
    Gathered g;
    gather(db, start, end, tables, g);
    if (tables.employeeItems)
        employeeItemRows(db, start, end, day, tables.employeeItemMark, g.lines, *tables.employeeItems);
    if (tables.employeeTotals)
        employeeTotalRows(db, start, end, day, tables.employeeTotalMark, g.kinds, g.billsByKind, *tables.employeeTotals);
    if (tables.items)
        itemRows(day, tables.itemMark, g.lineKinds, *tables.items);
}

} // namespace quellix
