// The month's stock statistics read each product's kept balance less the
// lines dated since the month began. Whatever bills are written, audited,
// voided, moved to another day, changed or removed, the window's rows must be
// those of the plain sums over every line of the product's history.
#include "StockFixture.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "stock/MaterialReports.h"
#include "tests/testmain/TestPaths.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>
#include <map>

namespace quellix::test {
namespace {

// The sums over the whole history, product by product, as the statistics
// are defined: the reference the kept balance is held against.
QString plainMonthSql(int year, int month, QVariantList &params)
{
    // Both ends of the month are inclusive. The last day is the day before the next month's first,
    // which needs no table of month lengths: 2026-02-01 gives 2026-03-01 and then 2026-02-28.
    const QDate first(year, month, 1);
    const QString d1 = first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // A missing, zero or negative rate counts as 1, so the amount is then taken as base units.
    const QString rate = QStringLiteral("iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1)");
    // Audited bills that were not voided; a null intBackOut means not voided. The text ends inside
    // the where clause, so each figure can append its own date condition.
    const QString lines = QStringLiteral(" from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
                                         " join Material_ManageType t on t.intID=a.intBillType"
                                         " where b.intMaterialID=p.intID and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0");
    // In the order of the question marks: before d1 for the opening balance, d1 to d2 for the ins,
    // d1 to d2 for the outs, up to d2 for the closing balance. A change to the statement has to
    // keep this order.
    params << d1 << d1 << d2 << d1 << d2 << d2;
    // A sum over no rows is null, and that is kept: a product without a counted amount up to the
    // month's end shows null for the closing balance, the ins and the outs. Once there is a
    // closing balance, a missing in or out figure becomes 0, while the opening balance stays null.
    // A bill without a date fails each date comparison and counts nowhere.
    return QStringLiteral(
               "select intID, 上月结存数, iif(当月结存数 is null, null, ifnull(当月入库数, 0)) as 当月入库数,"
               " iif(当月结存数 is null, null, ifnull(当月出库数, 0)) as 当月出库数, 当月结存数 from (select p.intID,"
               " (select sum(b.decAmount * %1 * t.intProperty)%2 and date(a.dtmBillDate)<?) as 上月结存数,"
               " (select sum(b.decAmount * %1)%2 and b.intProperty=1 and date(a.dtmBillDate) between ? and ?) as 当月入库数,"
               " (select sum(b.decAmount * %1)%2 and b.intProperty=-1 and date(a.dtmBillDate) between ? and ?) as 当月出库数,"
               " (select sum(b.decAmount * %1 * t.intProperty)%2 and date(a.dtmBillDate)<=?) as 当月结存数"
               " from ProductItem p where p.intDataType=1 and (p.bitIsStop is null or p.bitIsStop=0))")
        .arg(rate, lines);
}

// The position here is the index into the arrays of MonthRows and also picks the name shown in a
// failure.
const char *const kFigures[] = {"上月结存数", "当月入库数", "当月出库数", "当月结存数"};

using MonthRows = std::map<int, std::array<QVariant, 4>>;

// Reads the figures by column name, so the two statements may order their columns differently. The
// values stay variants because null and 0 are different answers here.
MonthRows rowsOf(DbConnection &db, const QString &sql, const QVariantList &params)
{
    MonthRows rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        std::array<QVariant, 4> figures;
        for (int i = 0; i < 4; ++i)
            figures[i] = q.value(QString::fromUtf8(kFigures[i]));
        rows[q.value(QStringLiteral("intID")).toInt()] = figures;
    }
    return rows;
}

// Compares the two statements over the same database and gives the differences as text, so a
// caller can expect an empty string or, to prove that a balance is missing, a non-empty one.
class MonthStatisticsTest : public StockTest
{
protected:
    // What differs between the window's statement and the plain sums for
    // the month, empty when nothing does.
    QString differences(int year, int month)
    {
        // Each statement fills its own list, as the number and order of their parameters need not
        // agree.
        QVariantList kept, plain;
        // rowsOf takes the list by reference, so it sees the filled list in whichever order the
        // arguments are evaluated.
        const MonthRows window = rowsOf(db(), MaterialReports::AmtTotalSql(year, month, kept), kept);
        const MonthRows sums = rowsOf(db(), plainMonthSql(year, month, plain), plain);
        QString out;
        // The loop below walks the expected products; one that appears in the window alone shows
        // up through the row count.
        if (window.size() != sums.size())
            out += QStringLiteral("%1 rows, %2 expected\n").arg(window.size()).arg(sums.size());
        for (const auto &[id, expected] : sums) {
            const auto found = window.find(id);
            if (found == window.end()) {
                out += QStringLiteral("product %1 missing\n").arg(id);
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                const QVariant &got = found->second[i];
                const QVariant &want = expected[i];
                // Null matches null and nothing else. The tolerance is for sums of fractions that
                // were added up in a different order.
                const bool same = got.isNull() == want.isNull()
                                  && (want.isNull() || std::abs(got.toDouble() - want.toDouble()) < 1e-6);
                if (!same)
                    out += QStringLiteral("%1-%2 product %3 %4: %5, expected %6\n")
                               .arg(year)
                               .arg(month)
                               .arg(id)
                               .arg(QString::fromUtf8(kFigures[i]), got.isNull() ? QStringLiteral("null") : got.toString(),
                                    want.isNull() ? QStringLiteral("null") : want.toString());
            }
        }
        return out;
    }
    // Seven months, November 2025 to May 2026. The random bills run from 2025-10-01 to 2026-05-28,
    // so October's reach the statistics through November's opening balance.
    QString everyMonth()
    {
        QString out;
        for (QDate m(2025, 11, 1); m <= QDate(2026, 5, 1); m = m.addMonths(1))
            out += differences(m.year(), m.month());
        return out;
    }
};

// Bills of every type on random days, audited or not, voided, moved, with
// lines in larger units, changed and removed, from a printed seed: after each
// step every month's statistics are the plain sums.
TEST_F(MonthStatisticsTest, TheKeptBalanceGivesThePlainSumsWhateverTheBillsDo)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    // Printed even when the test passes; the trace below puts the seed into the failures as well.
    std::printf("month statistics seed %u\n", seed);
    SCOPED_TRACE(seed);
    QRandomGenerator r(seed);
    for (int p = 1; p <= 6; ++p)
        product(p);
    product(7, QVariant(), 1);
    // One in twelve bills has no date. The others carry a time of 13:45 or midnight, so a
    // comparison that forgets to cut off the time goes wrong on the last day of a month.
    const auto day = [&r] {
        if (r.bounded(12) == 0)
            return QVariant();
        return QVariant(QDate(2025, 10, 1).addDays(r.bounded(240)).toString(QStringLiteral("yyyy-MM-dd"))
                        + (r.bounded(2) ? QStringLiteral(" 13:45:00") : QStringLiteral(" 00:00:00")));
    };
    // One in eight amounts is null; the rest are quarters from 0.25 to 9.75, which a double holds
    // exactly.
    const auto amount = [&r] { return r.bounded(8) == 0 ? QVariant() : QVariant(double(r.bounded(1, 40)) / 4); };
    // Null, 12, 0 and 1 are equally likely. Null and 0 must both count as 1, or the kept balance
    // parts from the plain sums.
    const auto rate = [&r] {
        const int k = r.bounded(4);
        return k == 0 ? QVariant() : k == 1 ? QVariant(12.0) : k == 2 ? QVariant(0.0) : QVariant(1.0);
    };
    const auto anyBill = [this] { return cell(QStringLiteral("select intID from Material_Bill order by random() limit 1")).toInt(); };
    const auto anyLine = [this] { return cell(QStringLiteral("select intID from Material_BillEntry order by random() limit 1")).toInt(); };
    for (int step = 0; step < 160; ++step) {
        const int what = r.bounded(10);
        // The first 20 steps write bills, so the later changes have rows to pick from; after that
        // four steps in ten do.
        if (what <= 3 || step < 20) {
            const int type = 1 + r.bounded(9);
            // Two in three bills start audited. The void mark may be null, 0 or 1, as null and 0
            // must be treated alike.
            const int bill = insert(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit,"
                                                   " intBackOut) values (?, ?, ?, ?, ?)"),
                                    {type, QStringLiteral("B%1").arg(step), day(), r.bounded(3) ? 1 : 0,
                                     r.bounded(6) == 0 ? QVariant() : QVariant(r.bounded(7) == 0 ? 1 : 0)});
            // The line's sign is taken from the bill's type. The plain sums use the type's sign
            // for the balances and the line's for the ins and outs, so the two have to agree.
            const int sign = TDM_Material::GetBillTypeSign(type);
            // One to three lines, which may name the same product more than once.
            for (int l = 0, n = 1 + r.bounded(3); l < n; ++l)
                insert(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty,"
                                      " decUnitChangeRate) values (?, ?, ?, ?, ?)"),
                       {bill, 1 + r.bounded(7), amount(), sign, rate()});
        } else if (what == 4) {
            // Flips the mark in both directions: a bill that loses its audit must leave the
            // balance again.
            db().exec(QStringLiteral("update Material_Bill set intIsAudit=1-ifnull(intIsAudit, 0) where intID=?"), {anyBill()});
        } else if (what == 5) {
            // May hit a bill that is unaudited or voided already; such a void must not change the
            // balance.
            db().exec(QStringLiteral("update Material_Bill set intBackOut=1 where intID=?"), {anyBill()});
        } else if (what == 6) {
            // May also take the date away or give one to a bill that had none.
            db().exec(QStringLiteral("update Material_Bill set dtmBillDate=? where intID=?"), {day(), anyBill()});
        } else if (what == 7) {
            // One update changes product, amount and rate together, so the old amount must leave
            // the old product and the new one reach the new product.
            db().exec(QStringLiteral("update Material_BillEntry set decAmount=?, intMaterialID=?, decUnitChangeRate=? where intID=?"),
                      {amount(), 1 + r.bounded(7), rate(), anyLine()});
        } else if (what == 8) {
            db().exec(QStringLiteral("delete from Material_BillEntry where intID=?"), {anyLine()});
        } else {
            // A bill removed before its lines, as the data clearing does.
            const int bill = anyBill();
            db().exec(QStringLiteral("delete from Material_Bill where intID=?"), {bill});
            // The lines go when their bill is gone already. Their amounts must leave the balance
            // exactly once over the two deletes.
            db().exec(QStringLiteral("delete from Material_BillEntry where intBillID=?"), {bill});
        }
        // Checked after steps 19, 39 and so on to 159. A failure therefore stems from one of the
        // 20 steps before it, and the assertion stops there because later differences would only
        // repeat it.
        if (step % 20 == 19) {
            const QString wrong = everyMonth();
            ASSERT_TRUE(wrong.isEmpty()) << "after step " << step << ":\n" << wrong.toStdString();
        }
    }
    // Lines written before their bill count once the bill is written.
    const int early = insert(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, decAmount, intProperty)"
                                            " values (9999, 2, 5, 1)"));
    ASSERT_GT(early, 0);
    // The line above counted for nothing until now. With this bill, audited and dated in February
    // 2026, product 2 gains 5.
    insert(QStringLiteral("insert into Material_Bill (intID, intBillType, dtmBillDate, intIsAudit, intBackOut)"
                          " values (9999, 1, '2026-02-03 09:00:00', 1, 0)"));
    EXPECT_EQ(everyMonth(), QString());
}

// A shop file that held bills before the balance was kept gets it built by
// the upgrade, so its statistics are right from the first start.
TEST_F(MonthStatisticsTest, TheUpgradeBuildsTheBalanceOfAnOlderFile)
{
    product(1);
    product(2);
    // Two units at rate 12 bring in 24 pieces, and the sale of 6 leaves 18 at the end of the first
    // month.
    audited(TDM_Material::BuyIn, {{1, 2, 60, 12}});
    audited(TDM_Material::SaleOut, {{1, 6, 8}});
    // The next two bills fall into the following month, so the 18 has to come back as its opening
    // balance.
    m_now = m_now.addMonths(1);
    audited(TDM_Material::SaleOut, {{1, 3, 8}});
    audited(TDM_Material::BuyIn, {{2, 4, 10}});
    // Puts the file into the state before the upgrade: bills there, no balance rows.
    db().exec(QStringLiteral("delete from Material_StockBalance"));
    // Shows that the statistics do depend on the balance; without this the comparison after the
    // upgrade could pass without proving anything.
    EXPECT_NE(differences(2026, 2), QString());
    // The upgrade's block that fills the balance from the bills.
    QFile script(upgradeScriptPath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    Tvx_DataBaseUpgradeTools tools;
    QStringList lines;
    QString header;
    bool built = false;
    while (!built && tools.ReadBlock(script, lines, header)) {
        // The insert also occurs in the bodies of triggers, so blocks that create a trigger are
        // passed over.
        if (!lines.join(QLatin1Char(' ')).contains(QStringLiteral("insert into Material_StockBalance"))
            || lines.join(QLatin1Char(' ')).contains(QStringLiteral("create trigger")))
            continue;
        // Joined by line breaks, not by spaces as in the search: after a `--` comment a space
        // would turn the rest of the statement into comment.
        db().exec(lines.join(QLatin1Char('\n')));
        // Ends the loop, so one block alone has to build the whole balance.
        built = true;
    }
    // Without this a script that lacks the block would show up below as wrong figures and not as
    // the missing block.
    ASSERT_TRUE(built);
    EXPECT_EQ(differences(2026, 1), QString());
    EXPECT_EQ(differences(2026, 2), QString());
    QVariantList params;
    QSqlQuery q = db().query(MaterialReports::AmtTotalSql(2026, 2, params), params);
    std::map<int, QString> shown;
    while (q.next())
        shown[q.value(QStringLiteral("intID")).toInt()] = QStringLiteral("%1/%2/%3/%4")
                                                              .arg(q.value(u("上月结存数")).toDouble())
                                                              .arg(q.value(u("当月入库数")).toDouble())
                                                              .arg(q.value(u("当月出库数")).toDouble())
                                                              .arg(q.value(u("当月结存数")).toDouble());
    // Opening 18, nothing in, 3 out, closing 15.
    EXPECT_EQ(shown[1], QStringLiteral("18/0/3/15"));
    EXPECT_EQ(shown[2], QStringLiteral("0/4/0/4"));
}

} // namespace
} // namespace quellix::test
