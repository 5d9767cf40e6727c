// The day tables of the sale bills are summed in C++ (DayTurnoverRows)
// instead of by statements that grouped every serving row several times. Every sum must
// still give the statement's bits: SqliteSum is held to the linked SQLite's
// own sum(), SqliteValue to its order, and the rows of a few days of random
// bills to the rows the statement gave, value for value, type for type and
// row for row.
#include "BackCalcFixture.h"

#include "reports/DayTurnoverRows.h"
#include "reports/SqliteSum.h"
#include "reports/SqliteValue.h"
#include "core/tools/TDateTime.h"

#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace quellix::test {
namespace {

// The statements the three tables were rebuilt with before, run a day at a
// time: tag 1 rows are Empl_DayItemTurnover's, tag 2 Empl_DayTurnoverTotal's;
// the second statement's are Item_DayTurnover's (after its insert clause).
const char *const kStatement =
    "with s as materialized ("
    " select b.intID as bill, b.intBuyerSex as sex, (ifnull(b.intBuyerType,0)<>3) as walk, (b.intBuyerType=3) as mem,"
    "  l.intID as line, l.intItemID as item, ifnull(l.decAmount,0) as amt, p.intDataType as dt, e.intEmployeeID as emp,"
    "  ifnull(e.bitIsAssigner,0) as asg,"
    "  ifnull(e.decTurnoverMoney,ifnull(l.decDiscountTotal,0)*ifnull(e.decTurnoverRate,100)/100.0) as tv,"
    "  ifnull(e.decGainMoney,0) as gain,"
    "  ifnull(case when b.intParentBillID is null then b.dtmAccountTime"
    "   else ifnull((select ifnull(a.dtmAccountTime,'') from Sale_Bill a where a.intID=b.intParentBillID), b.dtmAccountTime)"
    "   end,'')<>'' as settled"
    " from Sale_Bill b cross join Sale_BillEntry l on l.intBillID=b.intID cross join Sale_EntryEmployee e on e.intSaleEntryID=l.intID"
    " left join ProductItem p on p.intID=l.intItemID"
    " where b.dtmFillDate>=? and b.dtmFillDate<? and b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0),"
    " lines as ("
    " select bill, sex, (?/*day*/) as d, item, emp, max(asg)<>0 as des, sum(tv) as tv, sum(gain) as gain, amt, dt"
    " from s where settled and emp>0 group by line, emp),"
    " grp as ("
    " select emp, item, d as dtmDate, sex, dt, des, count(distinct bill) as n, sum(tv) as tv, sum(gain) as gain, sum(amt) as amt"
    " from lines group by d, item, emp, sex, des),"
    " ops as ("
    " select intID, dtmBillDate as d from Card_OperateRecords where dtmBillDate>=? and dtmBillDate<?"
    " union all"
    " select intID, dtmTime from Card_OperateRecords where ifnull(dtmBillDate,'')='' and dtmTime>=? and dtmTime<?),"
    " card as ("
    " select g.intEmployeeID as emp, g.intMapItemID as item, (?/*day*/) as dtmDate, count(*) as n,"
    "  sum(ifnull(g.decGainMoney,0)) as gain, sum(ifnull(g.decTurnoverMoney,ifnull(g.decAmount,0))) as tv"
    " from ops o join Member_CardOperateGainDetails g on g.intCORID=o.intID"
    " where g.bitValid<>0 and ifnull(g.intMapItemID,0)>0"
    " group by dtmDate, g.intMapItemID, g.intEmployeeID),"
    " k as ("
    " select emp, (?/*day*/) as dtmDate, asg<>0 as des, sex, walk, mem, dt, count(*) as n, sum(tv) as tv, sum(gain) as gain"
    " from s group by emp, des, sex, walk, mem, dt),"
    " figures as ("
    " select emp, dtmDate, 1 as sale,"
    "  sum(case when des and sex=1 and walk then n else 0 end) c1, sum(case when des and sex=1 and mem then n else 0 end) c2,"
    "  sum(case when des and sex=2 and walk then n else 0 end) c3, sum(case when des and sex=2 and mem then n else 0 end) c4,"
    "  sum(case when not des and sex=1 and walk then n else 0 end) c5, sum(case when not des and sex=1 and mem then n else 0 end) c6,"
    "  sum(case when not des and sex=2 and walk then n else 0 end) c7, sum(case when not des and sex=2 and mem then n else 0 end) c8,"
    "  sum(case when walk and dt=0 then tv else 0 end) t1, sum(case when mem and dt=0 then tv else 0 end) t2,"
    "  sum(case when walk and dt=1 then tv else 0 end) t3, sum(case when mem and dt=1 then tv else 0 end) t4,"
    "  0 as cg, 0 as nc, 0 as oc,"
    "  sum(case when des and sex=1 and walk then tv else 0 end) s1, sum(case when des and sex=1 and mem then tv else 0 end) s2,"
    "  sum(case when des and sex=2 and walk then tv else 0 end) s3, sum(case when des and sex=2 and mem then tv else 0 end) s4,"
    "  sum(case when not des and sex=1 and walk then tv else 0 end) s5, sum(case when not des and sex=1 and mem then tv else 0 end) s6,"
    "  sum(case when not des and sex=2 and walk then tv else 0 end) s7, sum(case when not des and sex=2 and mem then tv else 0 end) s8,"
    "  sum(case when walk and dt=0 then gain else 0 end) g1, sum(case when mem and dt=0 then gain else 0 end) g2,"
    "  sum(case when walk and dt=1 then gain else 0 end) g3, sum(case when mem and dt=1 then gain else 0 end) g4,"
    "  0 b1, 0 b2, 0 b3, 0 b4, 0 as dn, 0 as cn"
    " from k group by emp, dtmDate"
    " union all"
    " select emp, dtmDate, 0, 0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,"
    "  sum(case when sex=1 and walk then nb else 0 end), sum(case when sex=1 and mem then nb else 0 end),"
    "  sum(case when sex=2 and walk then nb else 0 end), sum(case when sex=2 and mem then nb else 0 end), 0, 0"
    " from (select emp, (?/*day*/) as dtmDate, sex, walk, mem, count(distinct bill) as nb from s group by emp, sex, walk, mem)"
    " group by emp, dtmDate"
    " union all"
    " select g.intEmployeeID, (?/*day*/), 1, 0,0,0,0,0,0,0,0, 0,0,0,0,"
    "  sum(ifnull(g.decGainMoney,0)), sum(case when r.intType=1 then ifnull(g.decTurnoverMoney,0) else 0 end),"
    "  sum(case when r.intType=2 then ifnull(g.decTurnoverMoney,0) else 0 end),"
    "  0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0,0, 0, 0"
    " from Card_OperateRecords r join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where g.bitValid<>0 and r.dtmBillDate>=? and r.dtmBillDate<?"
    " group by g.intEmployeeID, (?/*day*/)"
    " union all"
    " select g.intEmployeeID, (?/*day*/), 0, 0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0,0,"
    "  count(distinct m.intID), 0"
    " from SaveMoneyBill m cross join Card_OperateRecords r on r.intBillID=m.intID"
    " cross join Member_CardOperateGainDetails g on g.intCORID=r.intID"
    " where m.dtmBillDate>=? and m.dtmBillDate<? group by g.intEmployeeID, (?/*day*/)"
    " union all"
    " select g.intEmployeeID, (?/*day*/), 0, 0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0, 0,0,0,0,"
    "  0, count(distinct r.intID)"
    " from Member_CardOperateGainDetails g join Card_OperateRecords r on r.intID=g.intCORID"
    " where r.intType=1 and r.dtmBillDate>=? and r.dtmBillDate<? group by g.intEmployeeID, (?/*day*/))"
    " select 1, emp, item, dtmDate,"
    "  sum(case when sex=2 and des=0 then n else 0 end), sum(case when sex=2 and des=0 then amt else 0 end),"
    "  sum(case when sex=2 and des<>0 then n else 0 end), sum(case when sex=2 and des<>0 then amt else 0 end),"
    "  sum(case when sex=1 and des=0 then n else 0 end), sum(case when sex=1 and des=0 then amt else 0 end),"
    "  sum(case when sex=1 and des<>0 then n else 0 end), sum(case when sex=1 and des<>0 then amt else 0 end),"
    "  sum(case when sex=2 and des=0 then tv else 0 end), sum(case when sex=2 and des<>0 then tv else 0 end),"
    "  sum(case when sex=1 and des=0 then tv else 0 end), sum(case when sex=1 and des<>0 then tv else 0 end),"
    "  sum(case when dt=0 and des=0 then tv else 0 end), sum(case when dt=0 and des<>0 then tv else 0 end),"
    "  sum(case when dt=1 and des=0 then tv else 0 end), sum(case when dt=1 and des<>0 then tv else 0 end),"
    "  sum(case when dt=0 and des=0 then gain else 0 end), sum(case when dt=0 and des<>0 then gain else 0 end),"
    "  sum(case when dt=1 and des=0 then gain else 0 end), sum(case when dt=1 and des<>0 then gain else 0 end), ?,"
    "  null,null,null,null,null,null,null,null,null,null,null,null"
    " from grp where ?<>0 group by dtmDate, item, emp"
    " union"
    " select 1, emp, item, dtmDate, n, n, 0, 0, 0, 0, 0, 0, tv, 0, 0, 0, tv, 0, 0, 0, gain, 0, 0, 0, ?,"
    "  null,null,null,null,null,null,null,null,null,null,null,null from card where ?<>0"
    " union all"
    " select 2, emp, dtmDate, sum(c1), sum(c2), sum(c3), sum(c4), sum(c5), sum(c6), sum(c7), sum(c8),"
    "  sum(t1), sum(t2), sum(t3), sum(t4), sum(cg), sum(nc), sum(oc),"
    "  sum(s1), sum(s2), sum(s3), sum(s4), sum(s5), sum(s6), sum(s7), sum(s8), sum(g1), sum(g2), sum(g3), sum(g4),"
    "  sum(b1), sum(b2), sum(b3), sum(b4), sum(dn), sum(cn), ?"
    " from figures where ?<>0 group by emp, dtmDate having max(sale)=1";


// Groups the lines by item, sex, the two pay flags and des first, and then adds those group sums
// per item. Reals added in another order can differ in the last bits, so this two-step order is
// part of the expected result. The exists() tests keep a line single however many pay or serving
// rows it has: a line of amount 2 with three employees adds 2, not 6. One line can carry both pay
// flags, and then its amount goes into both columns.
const char *const kItemStatement =
    "with k as ("
    " select l.intItemID as item, b.intBuyerSex as sex,"
    "  exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "   where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)>0) as counted,"
    "  exists(select 1 from Sale_PayItemTimeDetails t join Sale_BillPayDetails pd on pd.intID=t.intPayDetailID"
    "   where t.intSaleEntryID=l.intID and pd.intBillID=b.intID and pd.intType=1 and ifnull(t.decTime,0)=0) as pickedOnCard,"
    "  exists(select 1 from Sale_EntryEmployee e where e.intSaleEntryID=l.intID and ifnull(e.bitIsAssigner,0)<>0) as des,"
    "  sum(ifnull(l.decAmount,0)) as amt, sum(ifnull(l.decTotal,0)) as total, sum(ifnull(l.decDiscountTotal,0)) as real"
    " from Sale_Bill b cross join Sale_BillEntry l on l.intBillID=b.intID"
    " where b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0 and b.dtmFillDate>=? and b.dtmFillDate<?"
    " group by item, sex, counted, pickedOnCard, des)"
    " insert into Item_DayTurnover(dtmDate,intItemID,decAmount,decAmount_Time,decAmount_Specify,decTotalMoney,decRealMoney,"
    " decAmount_M,decAmount_MS,decAmount_F,decAmount_FS,decTurnover_M,decTurnover_MS,decTurnover_F,decTurnover_FS,intUploadMark)"
    " select (?/*day*/), item, sum(amt), sum(case when counted then amt else 0 end), sum(case when pickedOnCard then amt else 0 end),"
    "  sum(total), sum(real),"
    "  sum(case when sex=2 and not des then amt else 0 end), sum(case when sex=2 and des then amt else 0 end),"
    "  sum(case when sex=1 and not des then amt else 0 end), sum(case when sex=1 and des then amt else 0 end),"
    "  sum(case when sex=2 and not des then real else 0 end), sum(case when sex=2 and des then real else 0 end),"
    "  sum(case when sex=1 and not des then real else 0 end), sum(case when sex=1 and des then real else 0 end), ?"
    " from k group by item";

// A value with its type, reals to the last bit.
std::string shown(const QVariant &v)
{
    // Goes through SqliteValue so that the value is written by its SQLite kind. The leading letter
    // keeps integer 3 ("i3") and real 3.0 ("r3") apart, though they compare as equal numbers.
    const SqliteValue s = SqliteValue::Of(v);
    switch (s.kind()) {
    case SqliteValue::Null: return "-";
    case SqliteValue::Integer: return 'i' + std::to_string(s.integer());
    // Seventeen significant digits tell any two finite doubles apart: 0.1 + 0.2 is written
    // 0.30000000000000004 and 0.3 as 0.29999999999999999.
    case SqliteValue::Real: return 'r' + QString::number(s.real(), 'g', 17).toStdString();
    default: return 't' + v.toString().toStdString();
    }
}

// The values of a row joined in column order and closed by a newline, so comparing two such texts
// checks columns, rows and their order at once.
std::string shown(const QVariantList &row)
{
    std::string out;
    for (const QVariant &v : row)
        out += shown(v) + ' ';
    return out + '\n';
}

// Fills the fixture's database with random data and binds the statements, so that the tests can
// hold the rows SQL gives against those made in C++. Both sides read the same stored rows, so no
// expected figure is written down here.
class BackCalcDayRowsTest : public BackCalcTest
{
protected:
    // The fixed seed makes a run repeatable, and gtest makes a new fixture object for each test,
    // so the tests do not shift each other's data. Adding or removing one pick() changes all that
    // is drawn after it. The distribution's results may differ between standard libraries; the
    // tests compare two sums of the same data and do not depend on particular values.
    std::mt19937 m_random{20260302};

    // Both ends are included, so pick(0, 15) == 0 is true once in sixteen draws.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // Money with two decimals, over a wide range so that the order of adding
    // shows in the last bits.
    double money() { return pick(1, pick(0, 3) == 0 ? 99999999 : 99999) / 100.0; }
    // Gives null once in thirteen draws, to reach the ifnull branches of the statements.
    QVariant maybe(const QVariant &v) { return pick(0, 12) == 0 ? QVariant() : v; }

    // Three days of random bills: guests of every sex and kind (and none),
    // several lines and serving rows, the same employee twice on a line,
    // rows without employee, voided, unsettled and merged bills, and card
    // operations with commissions mapped to items.
    void fill()
    {
        // Serving and card rows below draw employee ids up to 4, so employees 3 and 4 are added
        // here.
        db().exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel,intStatus) values(3,'03','小张',0,1),"
                                 "(4,'04','小赵',0,1)"));
        // One transaction around all the inserts; otherwise SQLite would commit each statement by
        // itself, which is far slower.
        DbTransaction tx(db());
        QList<int> parents;
        // The days before and after kDay are filled too, so that a row slipping over a day's
        // boundary changes a sum.
        for (int day = -1; day <= 1; ++day) {
            const QDate d = kDay.addDays(day);
            for (int i = 0; i < 60; ++i) {
                const int b = bill(d, pick(1, 2), pick(1, 4), pick(0, 2) == 0 ? 7 : 0, pick(0, 15) == 0 ? 1 : 0);
                // Sixty bills share four fill times, so the time alone does not order them. A null
                // sex matches neither the sex=1 nor the sex=2 columns but still counts in the
                // others, and a null buyer type counts as walk, because only type 3 is a member.
                db().exec(QStringLiteral("update Sale_Bill set intBuyerSex=?, intBuyerType=?, dtmFillDate=? where intID=?"),
                          {maybe(pick(1, 2)), maybe(pick(1, 4)),
                           d.toString(QStringLiteral("yyyy-MM-dd ")) + QTime(8 + pick(0, 3), 0).toString(QStringLiteral("HH:mm:ss")), b});
                // Such a bill drops out of all the sums over bills, since both statements ask for
                // a nonzero intIsAccount.
                if (pick(0, 15) == 0)
                    db().exec(QStringLiteral("update Sale_Bill set intIsAccount=0 where intID=?"), {b});
                // A missing account time takes the bill out of the tag 1 rows only, where settled
                // is asked for; the tag 2 and item figures still include it. For a bill with a
                // parent, the parent's time decides instead.
                if (pick(0, 15) == 0)
                    db().exec(QStringLiteral("update Sale_Bill set dtmAccountTime=null where intID=?"), {b});
                // Parents are gathered on day 0, so the list is still empty on day -1 and only the
                // first four bills of day 1 are merged. Five were gathered, so the indexes 0 to 3
                // exist.
                if (day == 0 && i < 5)
                    parents << b;
                else if (day != 0 && i < 4 && !parents.isEmpty())
                    db().exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=?"), {parents.at(i), b});
                for (int l = pick(1, 3); l > 0; --l) {
                    const int item = std::array{1, 2, 9}[std::size_t(pick(0, 2))];
                    // Amounts are halves and add up exactly in binary, while most money values do
                    // not, so it is the money columns that reveal a changed order of adding. The
                    // order in which the arguments are drawn is up to the compiler, which is
                    // harmless because both sides read what was stored.
                    const int entry = line(b, item, pick(1, 30) / 2.0, money(), money());
                    // Both statements read a null amount as 0, and the line still counts as
                    // served.
                    if (pick(0, 20) == 0)
                        db().exec(QStringLiteral("update Sale_BillEntry set decAmount=null where intID=?"), {entry});
                    // One to four rows from five ids, so an employee can come twice on a line. For
                    // tag 1 those rows merge: turnovers 10 and 5, one of them assigned, become a
                    // single assigned row of 15, with the line's amount taken once. Tag 2 keeps
                    // them apart, 10 and 5 in their own columns. Id 0 stands for no employee; tag
                    // 1 leaves it out and tag 2 keeps it.
                    for (int e = pick(1, 4); e > 0; --e) {
                        share(b, entry, pick(0, 4), pick(0, 1) == 1, money(), money());
                        // Makes the turnover fall back to the line's discount total times the
                        // rate, with 100 for a null rate: a total of 50 at rate 40 gives 20. The
                        // gain falls back to 0. last_insert_rowid() is right only while the
                        // serving row is the last insert share() makes.
                        if (pick(0, 20) == 0)
                            db().exec(QStringLiteral("update Sale_EntryEmployee set decTurnoverMoney=null, decGainMoney=null "
                                                     "where intID=last_insert_rowid()"));
                    }
                }
            }
            for (int op = 0; op < 12; ++op) {
                // One operation in five has no business day and is dated by dtmTime. The tag 1
                // card rows accept that, whereas the tag 2 sums and the count of type 1 operations
                // ask for dtmBillDate and skip it.
                const bool timeOnly = pick(0, 4) == 0;
                const QString at = d.toString(QStringLiteral("yyyy-MM-dd 11:00:00"));
                // The program writes the business day as a date; rows kept as
                // moments must still fall on their day.
                const auto billDate = [&] { return pick(0, 3) == 0 ? QVariant(at) : QVariant(d); };
                // Stays 0 when the operation has no deposit. Deposits are counted by the day of
                // the deposit itself, which is written separately from the operation's.
                int deposit = 0;
                if (pick(0, 2) == 0) {
                    db().exec(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,intMemberCardID,decAccountMoney) values(?,7,?)"),
                              {billDate(), money()});
                    deposit = int(db().lastInsertId());
                }
                // The type decides the column: turnover of type 1 goes to nc and of type 2 to oc,
                // and only type 1 operations are counted in cn.
                db().exec(QStringLiteral("insert into Card_OperateRecords(intType,dtmBillDate,dtmTime,intBillID) values(?,?,?,?)"),
                          {pick(1, 2), timeOnly ? QVariant() : billDate(), at, deposit});
                // Read before the rows below are inserted, because each of those inserts replaces
                // the last id.
                const qint64 record = db().lastInsertId();
                // An employee can draw several rows of one operation, which the distinct counts
                // take once. A row with item 0 is left out of tag 1 but kept in tag 2. Rows with
                // bitValid 0 are skipped by the sums but not by the two distinct counts; an
                // employee found only through such counts gets no row, because of "having
                // max(sale)=1".
                for (int g = pick(1, 5); g > 0; --g)
                    db().exec(QStringLiteral("insert into Member_CardOperateGainDetails(intCORID,intEmployeeID,intMapItemID,bitValid,"
                                             "decGainMoney,decTurnoverMoney,decAmount) values(?,?,?,?,?,?,?)"),
                              {record, pick(1, 4), pick(0, 2), pick(0, 5) == 0 ? 0 : 1, money(), maybe(money()), money()});
            }
        }
        tx.commit();
    }

    // The statement's values for one day, as the rebuild bound them.
    static QVariantList values(const char *statement, const QVariantList &given, const QString &day)
    {
        QVariantList all;
        // Moves on only for marks without the marker, so the given list holds no day. Past its
        // end, QList::value() returns an invalid QVariant instead of failing.
        qsizetype next = 0;
        const QLatin1String marker("/*day*/");
        // The comparison looks at the seven characters after a question mark, so none may stand
        // closer than that to the end of a statement.
        for (const char *c = statement; *c; ++c)
            if (*c == '?')
                all.append(QLatin1String(c + 1, marker.size()) == marker ? QVariant(day) : given.value(next++));
        return all;
    }
};

TEST_F(BackCalcDayRowsTest, TheSumAddsAsTheLinkedSqliteDoes)
{
    // Groups of integers and reals of every size, inserted in a shuffled
    // order of groups: the statement's per-group sum and a GROUP BY (whose
    // sorting keeps the order rows came in) both give SqliteSum's value.
    db().exec(QStringLiteral("create temp table t(g integer, v)"));
    // Keeps the order of insertion, because the C++ sums further down must add in the same order
    // as SQLite reads.
    std::vector<std::pair<int, QVariant>> rows;
    for (int g = 0; g < 400; ++g)
        for (int n = pick(1, 12); n > 0; --n) {
            // Small integers, decimals, reals from about 2^-60 up to 2^90, integers up to 2^52,
            // and money for the last two kinds. A group can hold only integers, whose sum must
            // stay an integer. Twelve values of at most 2^52 remain far below the 64-bit limit.
            const int kind = pick(0, 5);
            const QVariant v = kind == 0 ? QVariant(qlonglong(pick(-1000000, 1000000)))
                : kind == 1              ? QVariant(pick(-99999999, 99999999) / 100.0)
                : kind == 2              ? QVariant(std::ldexp(double(pick(1, 1 << 30)), pick(-60, 60)))
                : kind == 3              ? QVariant(qlonglong(pick(0, 1 << 30)) << 22)
                                         : QVariant(money());
            rows.push_back({g, v});
        }
    // Done before both the insert and the C++ sums, so the two see the same mixed order. Shuffling
    // only one of them would make the last bits differ.
    std::shuffle(rows.begin(), rows.end(), m_random);
    {
        DbTransaction tx(db());
        for (const auto &[g, v] : rows)
            db().exec(QStringLiteral("insert into t(g,v) values(?,?)"), {g, v});
        tx.commit();
    }
    // Reals do not add associatively: (0.1 + 0.2) + 0.3 and 0.1 + (0.2 + 0.3) differ in the last
    // bit. Each group is therefore fed row by row in the order of insertion.
    std::map<int, SqliteSum> sums;
    for (const auto &[g, v] : rows)
        sums[g].add(SqliteValue::Of(v));
    int checked = 0;
    for (const QSqlRecord &r : db().records(QStringLiteral("select g, sum(v) from t group by g"))) {
        const int g = r.value(0).toInt();
        ASSERT_EQ(shown(r.value(1)), shown(sums[g].result().toVariant())) << "group " << g;
        ASSERT_EQ(shown(db().scalar(QStringLiteral("select sum(v) from t where g=?"), {g})), shown(sums[g].result().toVariant()));
        ++checked;
    }
    // An empty or short result would otherwise pass, as the loop compares only the groups it
    // receives.
    EXPECT_EQ(checked, 400);
}

TEST_F(BackCalcDayRowsTest, ValuesOrderAsSqliteOrdersThem)
{
    db().exec(QStringLiteral("create temp table t(v)"));
    // Chosen for the hard comparisons. 9007199254740993 is 2^53 + 1, which a double cannot hold;
    // compared as a double it would equal the real 2^53 listed after it and stay in front, where
    // SQLite puts it behind. "aé" against "ab" shows whether text is ordered by its bytes, and the
    // blob belongs after all text.
    const QVariantList values{QVariant(), qlonglong(3), 2.5, 3.0, qlonglong(-1), QStringLiteral("b"), QStringLiteral("a"),
                              QStringLiteral("ab"), QByteArray("\x01"), qlonglong(9007199254740993LL), 9007199254740992.0,
                              -0.5, qlonglong(0), QStringLiteral("小"), QStringLiteral("aé")};
    for (const QVariant &v : values)
        db().exec(QStringLiteral("insert into t(v) values(?)"), {v});
    std::vector<SqliteValue> ours;
    for (const QVariant &v : values)
        ours.push_back(SqliteValue::Of(v));
    // The integer 3 and the real 3.0 compare as equal. A stable sort leaves them as they were
    // inserted, integer first; another sort might swap them and turn "i3 r3" into "r3 i3".
    std::stable_sort(ours.begin(), ours.end());
    std::string expected, got;
    for (const QSqlRecord &r : db().records(QStringLiteral("select v from t order by v")))
        expected += shown(r.value(0)) + ' ';
    for (const SqliteValue &v : ours)
        got += shown(v.toVariant()) + ' ';
    EXPECT_EQ(got, expected);
}

// Each day's rows, the three tables together and each alone, as the
// statements gave them.
TEST_F(BackCalcDayRowsTest, TheRowsAreTheStatementsToTheLastBit)
{
    fill();
    int counts[3] = {};
    for (int day = -1; day <= 1; ++day) {
        // The day is a half-open range: a row at midnight of the next day belongs to that day and
        // not to this one.
        const QString s = DbDate::toBoundText(QDateTime(kDay.addDays(day), QTime(0, 0)));
        const QString e = DbDate::toBoundText(QDateTime(kDay.addDays(day + 1), QTime(0, 0)));
        const QString dayText = kDay.addDays(day).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        // Only the middle day gets a mark of 0, the others null, so the mark column is checked
        // with both and a null must not come back as 0.
        const QVariant mark = day == 0 ? QVariant(0) : QVariant();
        std::string expected[3];
        // Six start and end pairs, in the order in which the statement's date conditions appear,
        // then the mark and a switch for each of the three final selects. The switch 1 makes
        // "?<>0" true, so the rows of both tags come from one run.
        const QVariantList given{s, e, s, e, s, e, s, e, s, e, s, e, mark, 1, mark, 1, mark, 1};
        for (const QSqlRecord &r : db().records(QString::fromUtf8(kStatement), values(kStatement, given, dayText))) {
            QVariantList row;
            // The first column is the tag: 1 goes to table 0 and 2 to table 1. It is not compared,
            // as the C++ rows do not carry it.
            const int table = r.value(0).toInt() == 1 ? 0 : 1;
            // Tag 1 rows have 24 values and are padded with twelve nulls to the width of the 36 of
            // tag 2; the padding is cut off here. Nulls become a plain QVariant(), so both sides
            // hold them in the same form.
            for (int i = 1; i <= (table == 0 ? 24 : 36); ++i)
                row << (r.isNull(i) ? QVariant() : r.value(i));
            expected[table] += shown(row);
            ++counts[table];
        }
        QString items = QString::fromUtf8(kItemStatement);
        // Cuts the insert clause out, so the rows are returned instead of stored: "des) insert
        // into T(a) select x" becomes "des) select x". The search for ") select " starts at the
        // clause, and the + 1 drops its closing bracket.
        items = items.left(items.indexOf(QLatin1String(" insert into "))) +
            items.mid(items.indexOf(QLatin1String(") select "), items.indexOf(QLatin1String(" insert into "))) + 1);
        // The values are worked out from the uncut statement. That fits because the clause that
        // was cut holds no question mark.
        for (const QSqlRecord &r : db().records(items, values(kItemStatement, {s, e, mark}, dayText))) {
            QVariantList row;
            for (int i = 0; i < r.count(); ++i)
                row << (r.isNull(i) ? QVariant() : r.value(i));
            expected[2] += shown(row);
            ++counts[2];
        }
        // Filled once with all three tables asked for together and once with each alone, because a
        // table's rows must not depend on which others are wanted.
        QList<QVariantList> all[3], alone[3];
        DayTurnoverRows::Read(db(), s, e, dayText, {&all[0], &all[1], &all[2], mark, mark, mark});
        // A null list leaves that table out of the run.
        DayTurnoverRows::Read(db(), s, e, dayText, {&alone[0], nullptr, nullptr, mark, {}, {}});
        DayTurnoverRows::Read(db(), s, e, dayText, {nullptr, &alone[1], nullptr, {}, mark, {}});
        DayTurnoverRows::Read(db(), s, e, dayText, {nullptr, nullptr, &alone[2], {}, {}, mark});
        // No sorting before the comparison: rows in another order than the statement's count as a
        // failure, as much as a wrong value does.
        for (int t = 0; t < 3; ++t) {
            std::string together, apart;
            for (const QVariantList &row : all[t])
                together += shown(row);
            for (const QVariantList &row : alone[t])
                apart += shown(row);
            EXPECT_EQ(together, expected[t]) << "table " << t << ", day " << day;
            EXPECT_EQ(apart, expected[t]) << "table " << t << " alone, day " << day;
        }
    }
    // Enough rows that a sum added in another order would show.
    EXPECT_GT(counts[0], 30);
    // Counted over all three days. fill() draws employee ids 0 to 4, so its own data can give up
    // to fifteen rows here.
    EXPECT_GT(counts[1], 10);
    // fill() uses three items on three days, nine rows at best, which is why this bound is so low.
    EXPECT_GT(counts[2], 6);
}

} // namespace
} // namespace quellix::test
