// The bill summary, the daily summary and the revenue details over a few
// days of varied bills give exactly the rows that plain statements (one sum
// per bill, mode and day, asked separately) give over the same bills: every
// row, in the same order, every value. The money values are quarters, so a
// sum is the same whatever order the lines are added in.
#include "ReportsFixture.h"

#include "reports/framework/TDM_CodedReports.h"

using namespace quellix;
using namespace quellix::test;

namespace {

class CodedReportRowsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        reports = std::make_unique<TDM_CodedReports>(db(), m_system, m_system);
        m_system.extraModes = {{22, u("支付宝")}, {23, u("微信支付")}};
        const int modes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 22, 23};
        int previous = 0;
        int n = 0;
        // Three days in range and one after it; within a day the numbers run
        // against the order the bills were saved, and several bills share a
        // moment, so the order by date and number is seen.
        for (int day = 0; day < 4; ++day) {
            for (int i = 0; i < 14; ++i, ++n) {
                const QString at = QDate(2026, 3, 9).addDays(day).toString(Qt::ISODate)
                    + QStringLiteral(" %1:00:00").arg(9 + i % 3, 2, 10, QLatin1Char('0'));
                const QString code = QStringLiteral("D%1-%2").arg(day).arg(99 - i);
                const int parent = i % 5 == 4 ? previous : 0;
                const int bill = insert(
                    QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmFillDate, intBuyerSex, vhrBuyerName, "
                                   "vhrBuyerCardCode, intIsAccount, intBackOut, intAccountManID, decSaleTotal, "
                                   "decDiscountTotal, decPreferentialMoney, intParentBillID) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, 11, ?, ?, ?, ?)"),
                    {code, QString::number(i), at, 1 + n % 2, i % 6 == 5 ? QVariant() : QVariant(u("顾客%1").arg(n)),
                     QStringLiteral("C%1").arg(n % 4), i % 7 == 6 ? 0 : 1, i % 11 == 10 ? 1 : 0, 10 + n * 0.25,
                     8 + n * 0.5, i % 3 == 0 ? QVariant() : QVariant(n * 0.75), parent ? QVariant(parent) : QVariant()});
                previous = bill;
                for (int l = 0; l < i % 4; ++l)
                    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, vhrItemName, decAmount, "
                                          "decPrice, decTotal, decDiscount, decDiscountTotal, vhrEmployeeName) "
                                          "values (?, ?, ?, ?, ?, ?, 0.75, ?, ?)"),
                           {bill, 1 + (n + l) % 2, u("项目%1").arg(l), 1 + l, 2.5 * (l + 1), 2.5 * (l + 1) * (1 + l),
                            l == 2 ? QVariant() : QVariant(1.75 * (l + n)), u("员工%1").arg(l)});
                for (int p = 0; p < (n * 7) % 4; ++p) {
                    const int mode = modes[(n + p * 5) % int(std::size(modes))];
                    insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, "
                                          "decCashMoney, decCentDesc, intPayTime, decRealMoney, decAddCent) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {p == 2 && n % 2 ? 2 : 1, bill, mode, p == 1 && n % 3 == 0 ? QVariant() : QVariant(4.25 * (p + 1) + n),
                            mode == 1 ? QVariant(5.5 * (p + 1) + n) : QVariant(), 0.5 * n, 1 + p, 3.75 * p,
                            n % 5 == 0 ? QVariant() : QVariant(0.25 * n)});
                }
            }
        }
        choices.begin = QDate(2026, 3, 9);
        choices.end = QDate(2026, 3, 11);
        choices.settlement = 2;
        choices.workdayWindow = false;
    }
    void TearDown() override
    {
        reports.reset();
        ReportsTest::TearDown();
    }

    // The rows of a plain statement, each cell by its column's name.
    SheetRows plain(const QString &sql)
    {
        QSqlQuery q = db().query(sql);
        return SheetRows::Read(q);
    }

    // Every column the plain statement names holds the same values in the
    // same rows of the report; numbers compare as numbers.
    static void expectSameRows(const SheetRows &report, const SheetRows &expected, std::size_t first = 0)
    {
        ASSERT_GE(report.rows.size(), first + expected.rows.size());
        for (const QString &field : expected.fields) {
            // Sort keys of the plain statement.
            if (field.startsWith(QLatin1Char('_')))
                continue;
            const int at = report.fieldIndex(field);
            ASSERT_GE(at, 0) << field.toStdString();
            const int from = expected.fieldIndex(field);
            for (std::size_t r = 0; r < expected.rows.size(); ++r) {
                const QVariant &want = expected.rows[r].at(from);
                const QVariant &got = report.rows[first + r].at(at);
                const auto isNumber = [](const QVariant &v) {
                    const int t = v.typeId();
                    return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
                };
                if (isNumber(want) || isNumber(got))
                    EXPECT_EQ(got.toDouble(), want.toDouble()) << field.toStdString() << " row " << r;
                else
                    EXPECT_EQ(got.toString(), want.toString()) << field.toStdString() << " row " << r;
            }
        }
    }

    std::unique_ptr<TDM_CodedReports> reports;
    ReportChoices choices;
};

// A bill's sale payment lines of one mode, summed by themselves.
QString modeSum(const char *value, int mode)
{
    return QStringLiteral("(select total(%1) from Sale_BillPayDetails p where p.intBillID = a.intID and p.intType = 1 "
                          "and p.intPayMode = %2)")
        .arg(QLatin1String(value))
        .arg(mode);
}

// The ten pay-mode sums of a bill in the reports' order (cash, card,
// points, count card, coupon, bank card, member credit, free of charge, mode
// 7 booked and received), each wrapped as `wrap` says and named.
QString modeColumns(const QStringList &names, const QString &wrap = QStringLiteral("%1"))
{
    const QString sums[] = {modeSum("p.decPayMoney", 1), modeSum("p.decPayMoney", 2),  modeSum("p.decCentDesc", 3),
                            modeSum("p.intPayTime", 4),  modeSum("p.decPayMoney", 5),  modeSum("p.decPayMoney", 6),
                            modeSum("p.decPayMoney", 10), modeSum("p.decPayMoney", 8), modeSum("p.decPayMoney", 7),
                            modeSum("p.decRealMoney", 7)};
    QStringList columns;
    for (int i = 0; i < names.size(); ++i)
        columns << wrap.arg(sums[i]) + QStringLiteral(" as ") + names[i];
    return columns.join(QStringLiteral(", ")) + QStringLiteral(", ");
}

const char *const kInRange = "a.dtmFillDate >= '2026-03-09' and a.dtmFillDate < '2026-03-12' "
                             "and (a.intBackOut is null or a.intBackOut = 0)";

QString merged(const char *column)
{
    return QStringLiteral("iif(a.intParentBillID is null or a.intParentBillID = 0, ifnull(a.%1, 0), 0)")
        .arg(QLatin1String(column));
}

} // namespace

TEST_F(CodedReportRowsTest, BillSummaryGivesTheRowsOfPlainSumsPerBillAndMode)
{
    const SheetRows expected = plain(
        QStringLiteral("select a.intID, a.vhrBillCode, a.vhrAddCode, a.vhrBuyerName, a.vhrBuyerCardCode, a.intBuyerSex, "
                       "%1 as decSaleTotal, %2 as decDiscountTotal, %3 as decPreferentialMoney, ")
            .arg(merged("decSaleTotal"), merged("decDiscountTotal"), merged("decPreferentialMoney"))
        + QStringLiteral("%1 as 现金实收, %1 - %2 as 现金找零, ").arg(modeSum("p.decCashMoney", 1), modeSum("p.decPayMoney", 1))
        + modeColumns(QStringList{u("现金"), u("会员储值卡"), u("积分冲减"), u("次卡"), u("优惠券"), u("银行卡"), u("会员挂账"),
                                  u("免单"), u("计次结算账户额"), u("计次结算实收额")})
        + QStringLiteral("%1 as decPayMoney_22, %2 as decPayMoney_23, "
                         "(select total(p.decAddCent) from Sale_BillPayDetails p where p.intBillID = a.intID "
                         "and p.intType = 1) as 积分 from Sale_Bill a where %3 and exists (select 1 from "
                         "Sale_BillPayDetails p where p.intBillID = a.intID and p.intType = 1) order by a.intID")
              .arg(modeSum("p.decPayMoney", 22), modeSum("p.decPayMoney", 23), QLatin1String(kInRange)));
    ASSERT_GT(expected.size(), 20);
    const CodedResult r = reports->Run(CodedReport::SaleBillTotal, choices);
    EXPECT_EQ(r.rows.size(), expected.size());
    expectSameRows(r.rows, expected);
}

TEST_F(CodedReportRowsTest, DailySummaryGivesTheRowsOfPlainSumsPerDay)
{
    const QString paid = QStringLiteral("exists (select 1 from Sale_BillPayDetails p where p.intBillID = a.intID "
                                        "and p.intType = 1)");
    const QString day = QStringLiteral("date(a.dtmFillDate)");
    const SheetRows expected = plain(
        QStringLiteral("select %1 as 日期, ").arg(day)
        + modeColumns(QStringList{u("现金"), u("会员储值卡"), u("积分冲减"), u("次卡"), u("优惠券"), u("银行卡"), u("会员挂账"),
                                  u("免单"), u("计次结算账户额"), u("计次结算实收额")},
                      QStringLiteral("sum(%1)"))
        + QStringLiteral("sum((select total(p.decAddCent) from Sale_BillPayDetails p "
                         "where p.intBillID = a.intID and p.intType = 1)) as 积分, "
                         "total(a.decSaleTotal) as decSaleTotal, total(a.decDiscountTotal) as decDiscountTotal, "
                         "total(a.decPreferentialMoney) as decPreferentialMoney, ")
        + QStringLiteral("sum((select total(e.decTotal) from Sale_BillEntry e where e.intBillID = a.intID and e.intItemType = 1)) "
                         "as 服务消费合计, sum((select total(e.decDiscountTotal) from Sale_BillEntry e where e.intBillID = a.intID "
                         "and e.intItemType = 1)) as 服务折后合计, sum((select total(e.decTotal) from Sale_BillEntry e "
                         "where e.intBillID = a.intID and e.intItemType = 2)) as 产品消费合计, "
                         "sum((select total(e.decDiscountTotal) from Sale_BillEntry e where e.intBillID = a.intID "
                         "and e.intItemType = 2)) as 产品折后合计 "
                         "from Sale_Bill a where %1 and %2 group by %3 order by %3")
              .arg(QLatin1String(kInRange), paid, day));
    ASSERT_EQ(expected.size(), 3);
    const CodedResult r = reports->Run(CodedReport::SaleBillTotalByDay, choices);
    EXPECT_EQ(r.rows.size(), expected.size());
    expectSameRows(r.rows, expected);
}

TEST_F(CodedReportRowsTest, RevenueDetailsGiveEachSettledBillsLinesThenItsSubtotalThenTheTotals)
{
    // A settled bill's lines by line number, then its subtotal, the bills by
    // date, number and id.
    const QString subtotals =
        QStringLiteral("select -1 as intType, a.dtmFillDate as 日期, a.vhrBillCode || ':小计' as 单据号, a.vhrAddCode as 附加号, "
                       "a.vhrBuyerName as 顾客, a.vhrBuyerCardCode as 会员卡号, null as 服务项目, null as 销售产品, "
                       "null as 数量, null as 单价, null as 折扣, %1 as 金额, %2 as 折后金额, %3 as 优惠金额, ")
            .arg(merged("decSaleTotal"), merged("decDiscountTotal"), merged("decPreferentialMoney"))
        + modeColumns(QStringList{u("现金收入"), u("卡内消费"), u("积分消费"), u("次卡消费"), u("优惠券"), u("银行卡"),
                                  u("会员挂账"), u("免单"), u("计次结算账户额"), u("计次结算实收额")})
        + QStringLiteral("null as 员工, a.intID, a.dtmFillDate as _k1, a.vhrBillCode as _k2, "
                         "1 as _k3, 0 as _k4 from Sale_Bill a where a.intIsAccount = 1 and %1")
              .arg(QLatin1String(kInRange));
    const QString lines =
        QStringLiteral("select 0, a.dtmFillDate, a.vhrBillCode, a.vhrAddCode, a.vhrBuyerName, a.vhrBuyerCardCode, "
                       "iif(b.intItemType = 1, b.vhrItemName, null), iif(b.intItemType = 2, b.vhrItemName, null), "
                       "b.decAmount, b.decPrice, b.decDiscount, b.decTotal, b.decDiscountTotal, null, null, null, null, "
                       "null, null, null, null, null, null, null, b.vhrEmployeeName, a.intID, a.dtmFillDate, a.vhrBillCode, "
                       "0, b.intID from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID "
                       "where a.intIsAccount = 1 and %1")
            .arg(QLatin1String(kInRange));
    const SheetRows expected = plain(subtotals + QStringLiteral(" union all ") + lines
                                     + QStringLiteral(" order by _k1, _k2, intID, _k3, _k4"));
    ASSERT_GT(expected.size(), 40);
    const CodedResult r = reports->Run(CodedReport::RevenueEntry, choices);
    ASSERT_EQ(r.rows.size(), expected.size() + 3);
    expectSameRows(r.rows, expected);

    // The desk total is each column's sum over the subtotals; no deposits
    // or withdrawals here, so the grand total is the same.
    SheetRows totals = plain(QStringLiteral("select sum(金额) as 金额, sum(折后金额) as 折后金额, sum(优惠金额) as 优惠金额, "
                                            "sum(现金收入) as 现金收入, sum(卡内消费) as 卡内消费, sum(积分消费) as 积分消费, "
                                            "sum(次卡消费) as 次卡消费, sum(优惠券) as 优惠券, sum(银行卡) as 银行卡, "
                                            "sum(会员挂账) as 会员挂账, sum(免单) as 免单, sum(计次结算账户额) as 计次结算账户额, "
                                            "sum(计次结算实收额) as 计次结算实收额 from (")
                             + subtotals + QStringLiteral(")"));
    expectSameRows(r.rows, totals, expected.rows.size());
    expectSameRows(r.rows, totals, expected.rows.size() + 2);
    EXPECT_EQ(r.summaryRows, (QList<int>{expected.size(), expected.size() + 1, expected.size() + 2}));
}

namespace {

// The commission details give every serving row of the period's settled,
// valid bills in the order of bill, line and serving row, even where the
// bills' dates run against their numbers, with the totals summed over them.
TEST_F(CodedReportRowsTest, CommissionDetailsGiveEveryServingRowInBillLineAndRowOrder)
{
    for (int e = 1; e <= 3; ++e)
        insert(QStringLiteral("insert into Employee (intID, vhrCode, vhrName) values (?, ?, ?)"),
               {e, QStringLiteral("E%1").arg(e), u("员工%1").arg(e)});
    // A bill saved last with the period's earliest moment: the date index
    // reaches it first, the bill order last.
    const int late = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate, intBuyerSex, intIsAccount, "
                                           "intBackOut) values ('LATE', '2026-03-09 08:00:00', 1, 1, 0)"),
                            {});
    for (int l = 0; l < 2; ++l)
        insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, vhrItemName, decAmount, decDiscountTotal) "
                              "values (?, ?, ?, 1, ?)"),
               {late, 1 + l, u("晚%1").arg(l), 3.25 + l});
    // Serving rows made against the order of their lines: one to three a
    // line, some designated, some without a commission, some of an employee
    // no longer on file.
    QSqlQuery lines = db().query(QStringLiteral("select intID, intBillID from Sale_BillEntry order by intID desc"));
    int n = 0;
    while (lines.next()) {
        for (int k = 0; k <= n % 3; ++k, ++n)
            insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, "
                                  "bitIsAssigner, decGainMoney, decTurnoverMoney) values (?, ?, ?, ?, ?, ?)"),
                   {lines.value(1), lines.value(0), n % 7 == 3 ? 4 : 1 + n % 3, n % 4 == 0 ? 1 : 0,
                    n % 5 == 0 ? QVariant() : QVariant(0.25 * n), 1.5 * n});
    }
    ReportChoices all = choices;
    all.itemType = 0;
    const SheetRows expected =
        plain(QStringLiteral("select a.intID, a.vhrBillCode as 单据号, e.vhrCode as 员工编码, e.vhrName as 员工姓名, "
                             "iif(b.intItemType=1, b.vhrItemName, null) as 服务项目, "
                             "iif(b.intItemType=2, b.vhrItemName, null) as 销售产品, "
                             "iif(c.bitIsAssigner<>0, '是', '否') as 指定客, b.decDiscountTotal as 折后金额, "
                             "ifnull(c.decGainMoney,0) as 提成金额, c.decTurnoverMoney as 业绩, a.dtmFillDate as 制单日期, "
                             "a.dtmFillDate as 制单时间 "
                             "from Sale_Bill a join Sale_BillEntry b on b.intBillID = a.intID "
                             "join Sale_EntryEmployee c on c.intSaleEntryID = b.intID "
                             "left join Employee e on e.intID = c.intEmployeeID where a.intIsAccount = 1 and %1 "
                             "order by a.intID, b.intID, c.intID")
                  .arg(QLatin1String(kInRange)));
    ASSERT_GT(expected.size(), 40);
    const CodedResult r = reports->Run(CodedReport::EmpGainEntry, all);
    ASSERT_EQ(r.rows.size(), expected.size());
    expectSameRows(r.rows, expected);
    EXPECT_EQ(r.rows.value(r.rows.rows.size() - 1, u("单据号")).toString(), u("LATE"));
    int unknown = 0;
    for (std::size_t i = 0; i < r.rows.rows.size(); ++i)
        unknown += r.rows.value(i, u("员工编码")).isNull() && r.rows.value(i, u("员工姓名")).isNull();
    EXPECT_GT(unknown, 0);
    // The footers are the sums in that order.
    double gain = 0, turnover = 0;
    int designated = 0;
    for (std::size_t i = 0; i < expected.rows.size(); ++i) {
        gain += expected.value(i, u("提成金额")).toDouble();
        turnover += expected.value(i, u("业绩")).toDouble();
        designated += expected.value(i, u("指定客")).toString() == u("是");
    }
    EXPECT_EQ(r.footerValues.value(u("提成金额")), gain);
    EXPECT_EQ(r.footerValues.value(u("业绩")), turnover);
    EXPECT_EQ(r.footerValues.value(u("指定客")), designated);
}

} // namespace
