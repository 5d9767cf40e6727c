// The card commission rows and card operations of a period, read through
// the date indexes, are exactly those the reading of every row with the
// stamps put through SQLite's date functions finds: random operations and
// commission rows with every form a stamp is kept in (a bare day, a moment,
// a moment with milliseconds, none, an empty text; a row whose operation is
// gone) and random periods, each list held against that reading. The seed
// is printed; QUELLIX_SEED repeats a run.
#include "CommissionFixture.h"

#include "commission/CardOperateGainRecords.h"
#include "commission/TurnoverGainCalc.h"
#include "reports/turnover/EmployeeSaleSummary.h"

#include <QRandomGenerator>

#include <cstdio>

using namespace quellix;
using namespace quellix::test;

namespace {

// A short span on purpose of density: 120 operations fall on 2026-03-01 to 2026-03-12, so about
// ten share a day and the edges of a random period are hit often.
constexpr int kDays = 12;
const QDate kFirst(2026, 3, 1);

// An unset or empty variable means a fresh random seed; a text that is not a number turns into 0.
// SetUp calls this, so each test prints a seed of its own, while a set variable starts every test
// from the same one.
quint32 seed()
{
    const QByteArray set = qgetenv("QUELLIX_SEED");
    const quint32 s = set.isEmpty() ? QRandomGenerator::global()->generate() : set.toUInt();
    std::printf("card period rows: QUELLIX_SEED=%u\n", s);
    return s;
}

// Reads the first column to the end, so a query handed in must select the id first. The order of
// the rows is kept, which lets the comparisons below check the sorting as well as the content.
QList<int> idsOf(QSqlQuery q)
{
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

} // namespace

class CardPeriodRowsTest : public CommissionTest
{
protected:
    void SetUp() override
    {
        CommissionTest::SetUp();
        const int job = addJob(QStringLiteral("01"));
        for (int i = 0; i < 3; ++i)
            employees << addEmployee(job);
        // The services a card operation is booked as, of three categories.
        for (int c = 0; c < 3; ++c) {
            categories << addCategory(QStringLiteral("3%1").arg(c));
            items << addItem(categories.last()) << addItem(categories.last());
        }
        // The rows and the test's own choices are drawn from this one generator. Adding, dropping
        // or reordering a draw anywhere changes all that follow it, and an older seed then no
        // longer repeats its run.
        m_random.seed(seed());
        // A stamp in any of the forms rows are kept in.
        const auto stamp = [this](bool mayBeEmpty) -> QVariant {
            const QDate day = kFirst.addDays(m_random.bounded(kDays));
            const QTime time(m_random.bounded(24), m_random.bounded(60), m_random.bounded(60), m_random.bounded(1000));
            // Forms 0 to 3 carry a day; 4 and 5 do not and are drawn only where a stamp may be
            // missing, so about a third of the business days are absent.
            switch (m_random.bounded(mayBeEmpty ? 6 : 4)) {
            case 0:
                // As text, "2026-03-05" sorts before "2026-03-05 00:00:00" although both mean the
                // same moment. A reading that compares raw text can lose such a row at the first
                // day of a period.
                return day.toString(QStringLiteral("yyyy-MM-dd"));
            case 1:
                return QDateTime(day, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            case 2:
                return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            case 3:
                // SQLite's datetime() drops the fraction, so 10:00:00.250 and 10:00:00.900 count
                // as the same second in the reference queries and the higher id decides their
                // order.
                return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            case 4:
                return QVariant();
            default:
                return QStringLiteral("");
            }
        };
        for (int o = 0; o < 120; ++o) {
            // Only the business day may be missing; the operation's own time is always a real
            // stamp.
            const int record = insert(QStringLiteral("insert into Card_OperateRecords (intType, dtmBillDate, dtmTime) "
                                                     "values (?, ?, ?)"),
                                      {1 + m_random.bounded(2), stamp(true), stamp(false)});
            // Now and then a row whose operation is gone.
            const int operation = m_random.bounded(10) == 0 ? record + 100000 : record;
            // Zero to three commission rows for each operation, so some operations have none and
            // others have several, which matters wherever operations and not rows are counted.
            for (int g = m_random.bounded(4); g > 0; --g)
                insert(QStringLiteral("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, "
                                      "intMapItemID, decTurnoverMoney, decGainMoney, bitValid, dtmTime) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {operation, 1 + m_random.bounded(2), employees[m_random.bounded(3)],
                        m_random.bounded(4) == 0 ? QVariant() : QVariant(items[m_random.bounded(items.size())]),
                        m_random.bounded(500),
                        m_random.bounded(4) == 0 ? QVariant() : QVariant(m_random.bounded(50)),
                        m_random.bounded(5) == 0 ? 0 : 1, stamp(false)});
        }
    }
    // A period of one day to the whole span, sometimes beyond it.
    std::pair<QDate, QDate> period()
    {
        // The start runs from the day before the first stamp to the day after the last, 2026-02-28
        // to 2026-03-13, and the end lies 0 to 5 days later. Periods thus cover one to six days,
        // and some hold no rows at all.
        const QDate start = kFirst.addDays(m_random.bounded(kDays + 2) - 1);
        return {start, start.addDays(m_random.bounded(kDays / 2))};
    }

    QList<int> employees, categories, items;
    QRandomGenerator m_random;
};

TEST_F(CardPeriodRowsTest, TheReviewListsHoldWhatTheDateFunctionsFind)
{
    CardOperateGainRecords records(*m_db);
    // Nothing is written between the runs: 200 filters are tried on one set of rows.
    for (int run = 0; run < 200; ++run) {
        CardOperateGainRecords::Filter f;
        f.allTime = m_random.bounded(8) == 0;
        std::tie(f.startDate, f.endDate) = period();
        f.gainKind = m_random.bounded(3);
        f.employeeId = m_random.bounded(2) ? 0 : employees[m_random.bounded(3)];
        f.validity = m_random.bounded(3);
        f.onlyWithGain = m_random.bounded(2);
        // Two null bounds switch the time condition off in both queries. Otherwise the upper bound
        // is the start of the day after the last: an end of 5 March gives "before 6 March 00:00",
        // which takes in the whole of the 5th.
        const QVariantList bounds = f.allTime ? QVariantList{QVariant(), QVariant()}
                                              : QVariantList{QDateTime(f.startDate, QTime(0, 0)),
                                                             QDateTime(f.endDate.addDays(1), QTime(0, 0))};
        // The reference for commission rows. The left join keeps a row whose operation is gone,
        // and such a row, like one whose operation has a null business day, is dated by its own
        // time. Validity 0 takes both kinds, 1 the valid and 2 the invalid rows. The id as second
        // sort key makes the order unique, so whole lists can be compared.
        const QList<int> gains = idsOf(m_db->query(
            QStringLiteral(
                "select a.intID from Member_CardOperateGainDetails a left join Employee e on e.intID=a.intEmployeeID "
                "left join Card_OperateRecords b on b.intID=a.intCORID where ((?=0) or (ifnull(a.decGainMoney,0)>0)) and "
                "((?=0) or (a.intGainType=?)) and ((?=0) or (a.intEmployeeID=?)) and ((? is null) or "
                "((datetime(ifnull(b.dtmBillDate,a.dtmTime))>=?) and (datetime(ifnull(b.dtmBillDate,a.dtmTime))<?))) "
                "and ((?=0) or ((?=1) and (a.bitValid<>0)) or ((?=2) and (a.bitValid=0))) "
                "order by datetime(a.dtmTime) desc, a.intID desc"),
            {f.onlyWithGain ? 1 : 0, f.gainKind, f.gainKind, f.employeeId, f.employeeId, bounds[0], bounds[0], bounds[1],
             f.validity, f.validity, f.validity}));
        // Operations go by their own time, not by the business day, and the kind is held against
        // the operation's type. The employee is tested with exists, so an operation with three of
        // his rows is still listed once. Validity and the gain condition play no part here.
        const QList<int> operations = idsOf(m_db->query(
            QStringLiteral("select a.intID from Card_OperateRecords a where ((? is null) or ((datetime(a.dtmTime)>=?) and "
                           "(datetime(a.dtmTime)<?))) and ((?=0) or (a.intType=?)) and ((?=0) or exists (select 1 from "
                           "Member_CardOperateGainDetails g where g.intCORID=a.intID and g.intEmployeeID=?)) "
                           "order by datetime(a.dtmTime) desc, a.intID desc"),
            {bounds[0], bounds[0], bounds[1], f.gainKind, f.gainKind, f.employeeId, f.employeeId}));

        const SheetRows gainRows = records.FetchGains(f);
        QList<int> listed;
        for (std::size_t i = 0; i < gainRows.rows.size(); ++i)
            listed << gainRows.value(i, QStringLiteral("intID")).toInt();
        EXPECT_EQ(listed, gains) << "run " << run;
        const SheetRows operationRows = records.FetchOperations(f);
        // A fresh list, not a cleared one: an emptied list keeps its buffer,
        // and comparing it with one that never had any passes a null pointer.
        listed = QList<int>();
        for (std::size_t i = 0; i < operationRows.rows.size(); ++i)
            listed << operationRows.value(i, QStringLiteral("intID")).toInt();
        EXPECT_EQ(listed, operations) << "run " << run;
    }
}

TEST_F(CardPeriodRowsTest, AnEmployeesCardFiguresHoldWhatTheDateFunctionsFind)
{
    EmployeeSaleSummary summary(*m_db);
    for (int run = 0; run < 200; ++run) {
        const auto [from, to] = period();
        const int employee = employees[m_random.bounded(3)];
        // The wage sheet's periods end at a day's last second or the next
        // day's start.
        const QDateTime begin(from, QTime(0, 0));
        // The bound is exclusive in either form: with an end of 23:59:59 a row stamped in that
        // very second is left out, while with the next day's start it is in.
        const QDateTime end = m_random.bounded(2) ? QDateTime(to.addDays(1), QTime(0, 0)) : QDateTime(to, QTime(23, 59, 59));
        const int kind = m_random.bounded(3);
        // Kind 0 adds up both kinds. The ifnull turns the null sum of an empty period into 0.
        const double total =
            m_db->scalar(QStringLiteral("select ifnull(sum(decGainMoney),0) from Member_CardOperateGainDetails where "
                                        "intEmployeeID=? and bitValid<>0 and ((?=0) or (intGainType=?)) and "
                                        "datetime(dtmTime)>=? and datetime(dtmTime)<?"),
                         {employee, kind, kind, begin, end})
                .toDouble();
        EXPECT_DOUBLE_EQ(m_dao->GetEmployeeCardGainTotal(employee, kind, begin, end), total) << "run " << run;

        // Turnover lines are dated by the business day alone. A row without its operation finds no
        // partner, and a missing business day makes the comparison null, so neither is a line.
        const QList<int> cardLines = idsOf(m_db->query(
            QStringLiteral("select a.intID from Member_CardOperateGainDetails a cross join Card_OperateRecords b where "
                           "a.intEmployeeID=? and b.intID=a.intCORID and a.bitValid<>0 and datetime(b.dtmBillDate)>=? "
                           "and datetime(b.dtmBillDate)<? order by a.intID"),
            {employee, begin, end}));
        QList<int> lines;
        for (const Tdm_DAO::TurnoverGainLine &l : m_dao->GetTurnoverGainLines(employee, begin, end, true))
            if (l.type == 2)
                lines << l.detailId;
        EXPECT_EQ(lines, cardLines) << "run " << run;

        // These figures go by the row's own time and by whole days, with the last day included.
        // The count takes every valid row, even one whose commission is null and adds nothing to
        // the sums.
        QSqlQuery q = m_db->query(QStringLiteral("select ifnull(sum(iif(intGainType=1,decGainMoney,0)),0), "
                                                 "ifnull(sum(iif(intGainType=2,decGainMoney,0)),0), count(*) from "
                                                 "Member_CardOperateGainDetails where intEmployeeID=? and bitValid<>0 "
                                                 "and date(dtmTime)>=? and date(dtmTime)<=?"),
                                  {employee, from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
        ASSERT_TRUE(q.next());
        const EmployeeSaleSummary::Result r = summary.Query(employee, from, to, true);
        EXPECT_NEAR(r.totals.cardIssueGain.toDouble(), q.value(0).toDouble(), 1e-9) << "run " << run;
        EXPECT_NEAR(r.totals.depositGain.toDouble(), q.value(1).toDouble(), 1e-9) << "run " << run;
        // Rows with a negative item id are the card rows of the summary; their amounts together
        // must give the number of commission rows.
        double rows = 0;
        for (std::size_t i = 0; i < r.items.rows.size(); ++i)
            if (r.items.value(i, QStringLiteral("intItemID")).toInt() < 0)
                rows += r.items.value(i, QStringLiteral("decAmount")).toDouble();
        EXPECT_DOUBLE_EQ(rows, q.value(2).toDouble()) << "run " << run;
    }
}

TEST_F(CardPeriodRowsTest, AnEmployeesCardTurnoverAndCategoriesHoldWhatTheDateFunctionsFind)
{
    TurnoverGainCalc calc(*m_dao);
    for (int run = 0; run < 200; ++run) {
        const auto [from, to] = period();
        const int employee = employees[m_random.bounded(3)];
        const QDateTime begin(from, QTime(0, 0));
        const QDateTime end(to.addDays(1), QTime(0, 0));
        // Here the kind is the id of a service category, with 0 for no restriction.
        const int kind = m_random.bounded(2) ? 0 : categories[m_random.bounded(3)];
        QSqlQuery q = m_db->query(
            QStringLiteral("select count(*), sum(a.decTurnoverMoney) from (select sum(a.decTurnoverMoney) as "
                           "decTurnoverMoney from (Member_CardOperateGainDetails a inner join Card_OperateRecords b on "
                           "a.intCORID=b.intID) left join ProductItem c on a.intMapItemID=c.intID where "
                           "(a.intEmployeeID=?) and (a.bitValid<>0) and (datetime(b.dtmBillDate)>=?) and "
                           "(datetime(b.dtmBillDate)<?) and ((?=0) or (c.intProItemType=?)) group by a.intCORID) a"),
            {employee, begin, end, kind, kind});
        ASSERT_TRUE(q.next());
        // Neither figure can be negative, so an output the DAO fails to set shows up at once.
        int count = -1;
        double turnover = -1;
        m_dao->GetEmployeeCardTurnover(employee, kind, 0, begin, end, count, turnover);
        EXPECT_EQ(count, q.value(0).toInt()) << "run " << run;
        EXPECT_DOUBLE_EQ(turnover, q.value(1).toDouble()) << "run " << run;

        // No sales: the categories are those of the card rows alone.
        const QList<int> expected = idsOf(m_db->query(
            QStringLiteral("select x.intID from BaseData x where x.intParentID in (3,4) and x.bitIsStoped=0 and x.intID "
                           "in (select d.intProItemType from Member_CardOperateGainDetails a cross join "
                           "Card_OperateRecords b cross join ProductItem d where a.intEmployeeID=? and a.bitValid<>0 and "
                           "b.intID=a.intCORID and d.intID=a.intMapItemID and datetime(b.dtmBillDate)>=? and "
                           "datetime(b.dtmBillDate)<?) order by x.vhrCode"),
            {employee, begin, end}));
        // A commission row without an item leads to no category. The order by code is part of what
        // is compared.
        EXPECT_EQ(m_dao->GetEmployeeTurnoverCategories(employee, begin, end, false, true), expected) << "run " << run;
        QList<int> found;
        // The calculation must offer the same categories in the same order as the DAO.
        for (const TurnoverGainCalc::CategoryRow &row : calc.Categories(employee, begin, end, true))
            found << row.id;
        EXPECT_EQ(found, expected) << "run " << run;
    }
}
