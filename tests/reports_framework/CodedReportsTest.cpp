// The coded reports over a small fixture of bills, payments, commission,
// income and expense bills and points exchanges, every figure worked out by
// hand below.
#include "ReportsFixture.h"

#include "core/tools/Exceptions.h"
#include "reports/framework/TDM_CodedReports.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Bills of 9 and 10 March 2026:
//   B1 09 10:00 woman, user 11, 100 / 90 / 10: 剪发 60 (50 after discount,
//      Ann designated, gain 5), 洗发水 x2 40 (Ann, gain 4); cash 50 handed
//      60, stored-value card 40, 5 points earned.
//   B2 09 15:00 man, merged into B1, 30 / 30: 剪发 30 (Bo, gain 3); extra
//      pay mode 22: 30.
//   B3 10 11:00 voided, cash 500.     B4 10 12:00 not settled, cash 20.
//   B5 10 13:00 woman, user 1, 80 / 80: 烫发 80 (Ann designated, gain 8);
//      count card 2 times, pay mode 7 80 booked 60 received.
class CodedReportsTest : public ReportsTest
{
protected:
    // Runs before each test on a new fixture object, so what a test changes in choices or m_system
    // does not reach the next one. The base set-up goes first because everything after it works
    // through db().
    void SetUp() override
    {
        ReportsTest::SetUp();
        reports = std::make_unique<TDM_CodedReports>(db(), m_system, m_system);
        // The returned ids are kept because the commission shares and the employee filter refer to
        // the people by id, not by code or name.
        ann = insert(QStringLiteral("insert into Employee (vhrCode, vhrName) values ('01', ?)"), {u("安娜")});
        bo = insert(QStringLiteral("insert into Employee (vhrCode, vhrName) values ('02', ?)"), {u("博文")});
        // B1 must be inserted before B2, whose last argument is B1's id: that link is what marks
        // B2 as merged. The three figures are the total, the total after discount and the
        // preferential amount, so 100 - 10 = 90.
        const int b1 = bill("B1", "2026-03-09 10:00:00", 1, 1, 0, 11, 100, 90, 10);
        const int b2 = bill("B2", "2026-03-09 15:00:00", 2, 1, 0, 11, 30, 30, 0, b1);
        // B3 is settled and voided at once, with a figure of 500 that dwarfs the others. A report
        // that forgets to leave out voided bills is then off by an amount that is easy to
        // recognise.
        const int b3 = bill("B3", "2026-03-10 11:00:00", 1, 1, 1, 11, 500, 500, 0);
        const int b4 = bill("B4", "2026-03-10 12:00:00", 1, 0, 0, 11, 20, 20, 0);
        const int b5 = bill("B5", "2026-03-10 13:00:00", 1, 1, 0, 1, 80, 80, 0);
        // A share carries its own turnover and gain apart from the line's totals. The four shares
        // add up to 50 + 40 + 30 + 80 = 200 turnover and 5 + 4 + 3 + 8 = 20 gain, which the
        // commission tests expect.
        serve(line(b1, 1, 1, "剪发", "美发", 1, 60, 50), ann, true, 50, 5);
        serve(line(b1, 2, 2, "洗发水", "洗护", 2, 40, 40), ann, false, 40, 4);
        serve(line(b2, 1, 1, "剪发", "美发", 1, 30, 30), bo, false, 30, 3);
        // The lines of the voided and the unsettled bill get no share, so the commission figures
        // come from B1, B2 and B5 alone.
        line(b3, 1, 1, "剪发", "美发", 1, 500, 500);
        line(b4, 4, 1, "吹风", "美发", 1, 20, 20);
        serve(line(b5, 3, 1, "烫发", "美发", 1, 80, 80), ann, true, 80, 8);
        // Booked 50, handed over 60: the summary has to show 60 received, 10 change and 50 cash
        // from this one row.
        pay(b1, 1, 50, 60);
        pay(b1, 2, 40);
        // The earned points sit on the stored-value payment row, not on the bill, so the update
        // picks the row by bill and pay mode.
        db().exec(QStringLiteral("update Sale_BillPayDetails set decAddCent=5 where intBillID=? and intPayMode=2"), {b1});
        pay(b2, 22, 30);
        pay(b3, 1, 500, 500);
        pay(b4, 1, 20, 20);
        // A count card payment books no money; what it consumed is the 2 in intPayTime. The id
        // returned by the insert lets the next statement reach exactly this row.
        const int times = pay(b5, 4, 0);
        db().exec(QStringLiteral("update Sale_BillPayDetails set intPayTime=2 where intID=?"), {times});
        // Booked and received amounts differ on purpose, 80 against 60, so a report that mixes up
        // the two columns gives a wrong figure.
        const int seven = pay(b5, 7, 80);
        db().exec(QStringLiteral("update Sale_BillPayDetails set decRealMoney=60 where intID=?"), {seven});
        // Mode 22 has a payment on B2 and mode 23 has none, which gives the tests one filled and
        // one empty extra column.
        m_system.extraModes = {{22, u("支付宝")}, {23, u("微信支付")}};
        choices.begin = QDate(2026, 3, 9);
        choices.end = QDate(2026, 3, 10);
    }
    // The reports were built on db() and m_system, so they are released before the base class
    // tears down its part.
    void TearDown() override
    {
        reports.reset();
        ReportsTest::TearDown();
    }

    // Inserts a bill and returns its id. The settled and voided flags are independent, and user
    // goes into intAccountManID while vhrFillMan is the same for all bills. A parent of 0 is
    // stored as NULL, meaning the bill is not merged into another.
    int bill(const char *code, const char *at, int sex, int settled, int voided, int user, double total, double discounted,
             double preferential, int parent = 0)
    {
        return insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmFillDate, intBuyerSex, "
                                     "vhrBuyerName, intIsAccount, intBackOut, intAccountManID, decSaleTotal, "
                                     "decDiscountTotal, decPreferentialMoney, intParentBillID, vhrFillMan) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(code), QStringLiteral("A") + QString::fromLatin1(code), QString::fromLatin1(at),
                       sex, u("顾客"), settled, voided, user, total, discounted, preferential,
                       parent ? QVariant(parent) : QVariant(), u("管理员")});
    }
    // Inserts a line of type 1 (service) or 2 (product) and returns its id. The price is derived,
    // as 40 / 2 = 20 for the two bottles, so amount must not be zero. decDiscount stays 1 even
    // where the two totals differ; the reduction shows in discounted.
    int line(int bill, int item, int type, const char *name, const char *category, double amount, double total,
             double discounted)
    {
        return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, intItemType, vhrItemName, "
                                     "vhrItemType, decAmount, decPrice, decTotal, decDiscount, decDiscountTotal) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                      {bill, item, type, u(name), u(category), amount, total / amount, total, discounted});
    }
    // Credits an employee with a share of a line. The line id is bound twice: once for the
    // subselect that finds the bill, once for the share's own link, so a share cannot name a bill
    // other than its line's.
    void serve(int line, int employee, bool designated, double turnover, double gain)
    {
        // The share keeps its line's bill, as the cashier writes it.
        insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, bitIsAssigner, "
                              "decTurnoverMoney, decGainMoney) values ((select intBillID from Sale_BillEntry where "
                              "intID=?), ?, ?, ?, ?, ?)"),
               {line, line, employee, designated ? 1 : 0, turnover, gain});
    }
    // Inserts a payment and returns its id, for the columns that some tests' payments need set
    // afterwards. money is the amount booked and cash what was handed over, so change is cash -
    // money; modes other than cash leave cash at 0.
    int pay(int bill, int mode, double money, double cash = 0)
    {
        return insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, "
                                     "decCashMoney) values (1, ?, ?, ?, ?)"),
                      {bill, mode, money, cash});
    }
    QString cell(const CodedResult &r, int row, const QString &field) { return r.rows.value(std::size_t(row), field).toString(); }
    double number(const CodedResult &r, int row, const QString &field)
    {
        return r.rows.value(std::size_t(row), field).toDouble();
    }
    // Passes when the report throws an Exception with exactly this message. A run that returns
    // normally is recorded as a failure without ending the test, and an exception of another type
    // is not caught here.
    void expectRaises(CodedReport report, const ReportChoices &c, const char *text)
    {
        try {
            reports->Run(report, c);
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u(text));
        }
    }

    std::unique_ptr<TDM_CodedReports> reports;
    // SetUp fills in the dates alone; the other choices keep their defaults. Tests change a copy,
    // so one case does not leak into the next within the same test.
    ReportChoices choices;
    int ann = 0, bo = 0;
};

// B1, B2 and B5 are left after the voided and the unsettled bill drop out. The later blocks vary
// one choice at a time from that starting point.
TEST_F(CodedReportsTest, BillSummaryTotalsSettledValidBills)
{
    const CodedResult r = reports->Run(CodedReport::SaleBillTotal, choices);
    ASSERT_EQ(r.rows.size(), 3);
    // The merged bill counts nothing in the sale totals but keeps its payment.
    EXPECT_EQ(cell(r, 1, QStringLiteral("vhrBillCode")), QStringLiteral("B2"));
    // The fixture stores 30 as B2's total, so the 0 is the report's doing. Its payment must still
    // appear, or the takings would be 30 short.
    EXPECT_EQ(number(r, 1, QStringLiteral("decSaleTotal")), 0);
    EXPECT_EQ(number(r, 1, QStringLiteral("decPayMoney_22")), 30);
    // Sale total 100 + 80 = 180 and after discount 90 + 80 = 170, both without B2. The record and
    // customer counts do include B2: two women and one man. The extra modes' footers carry no
    // currency sign or decimals, and a mode without payments has an empty footer, not a zero.
    const QList<QPair<const char *, const char *>> footers{
        {"vhrBillCode", "合计"},        {"vhrAddCode", "记录数:3"},   {"vhrBuyerCode", "女客:2"},
        {"vhrBuyerName", "男客:1"},     {"decSaleTotal", "￥180.00"}, {"decDiscountTotal", "￥170.00"},
        {"decPreferentialMoney", "￥10.00"}, {"现金实收", "￥60.00"},  {"现金找零", "￥10.00"},
        {"现金", "￥50.00"},            {"会员储值卡", "￥40.00"},    {"次卡", "2.00"},
        {"计次结算账户额", "￥80.00"},  {"计次结算实收额", "￥60.00"}, {"积分", "5.00"},
        {"decPayMoney_22", "30"},       {"decPayMoney_23", ""}};
    for (const auto &[field, text] : footers)
        EXPECT_EQ(r.footers.value(u(field)), u(text)) << field;
    // The text is compared whole, including the leading space, so the order and spacing of the
    // conditions are fixed here too.
    EXPECT_EQ(r.conditionText, u(" 单据日期:从2026-03-09 到 2026-03-10 结算情况:已结"));

    // Settlement 2 takes settled and unsettled bills together: B1, B2, B4 and B5. The voided B3
    // stays out even then, so the count is 4 and not 5.
    ReportChoices all = choices;
    all.settlement = 2;
    EXPECT_EQ(reports->Run(CodedReport::SaleBillTotal, all).rows.size(), 4);
    // Settlement 1 leaves the unsettled bills, here B4.
    ReportChoices open = choices;
    open.settlement = 1;
    EXPECT_EQ(reports->Run(CodedReport::SaleBillTotal, open).rows.size(), 1);
    // B5 is the one bill settled by user 1. All bills share the same vhrFillMan, so the match has
    // to come from the id; the name given here serves for the condition text.
    ReportChoices cashier = choices;
    cashier.operatorId = 1;
    cashier.operatorName = u("收银员");
    const CodedResult one = reports->Run(CodedReport::SaleBillTotal, cashier);
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_EQ(cell(one, 0, QStringLiteral("vhrBillCode")), QStringLiteral("B5"));
    EXPECT_TRUE(one.conditionText.endsWith(u(" 制单人:收银员")));
    // One missing end of the range is enough for a refusal; the begin date is still valid here.
    ReportChoices noDate = choices;
    noDate.end = QDate();
    expectRaises(CodedReport::SaleBillTotal, noDate, "请输入单据日期");
}

// The columns depend on the extra modes the system reports at the time of the call. They must
// stand between the free-of-charge and the count-settled columns, in the order they were handed
// over.
TEST_F(CodedReportsTest, BillSummaryShowsTheExtraPayModesAfterFreeOfCharge)
{
    QStringList titles;
    for (const CodedColumn &c : reports->Describe(CodedReport::SaleBillTotal).columns)
        titles << c.title;
    const int free = int(titles.indexOf(u("免单")));
    EXPECT_EQ(titles.mid(free, 4), (QStringList{u("免单"), u("支付宝"), u("微信支付"), u("计次结算|账户额")}));
    // Clearing the modes on the live object and describing again shows that the column list is not
    // kept from the first call: exactly the two extra columns go.
    m_system.extraModes.clear();
    EXPECT_EQ(reports->Describe(CodedReport::SaleBillTotal).columns.size(), titles.size() - 2);
}

// Here the merged bill counts, unlike in the bill summary: the 9th has 60 + 40 + 30 = 130, of
// which 90 are services and 40 products. Adding B5's 80 gives the footer 210, where the bill
// summary has 180.
TEST_F(CodedReportsTest, DailySummarySplitsServicesAndProducts)
{
    const CodedResult r = reports->Run(CodedReport::SaleBillTotalByDay, choices);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(cell(r, 0, u("日期")), QStringLiteral("2026-03-09"));
    EXPECT_EQ(number(r, 0, QStringLiteral("decSaleTotal")), 130);
    EXPECT_EQ(number(r, 0, u("服务消费合计")), 90);
    // After discount the two haircuts come to 50 + 30 = 80, against 90 before it.
    EXPECT_EQ(number(r, 0, u("服务折后合计")), 80);
    EXPECT_EQ(number(r, 0, u("产品消费合计")), 40);
    EXPECT_EQ(number(r, 1, u("计次结算实收额")), 60);
    EXPECT_EQ(r.footers.value(u("日期")), u("合计:2"));
    EXPECT_EQ(r.footers.value(QStringLiteral("decSaleTotal")), u("￥210.00"));
    EXPECT_EQ(r.footers.value(u("次卡")), u("2.00"));
}

// The default choice covers services. The two haircuts from different bills fold into one row, 1 +
// 1 pieces and 60 + 30 = 90, next to the perm at 80, so the footer is 170.
TEST_F(CodedReportsTest, ItemSummariesFollowTheTypeChoice)
{
    const CodedResult services = reports->Run(CodedReport::SaleItemTotal, choices);
    ASSERT_EQ(services.rows.size(), 2);
    EXPECT_EQ(cell(services, 0, u("服务项目")), u("剪发"));
    EXPECT_EQ(number(services, 0, u("数量")), 2);
    EXPECT_EQ(number(services, 0, u("金额")), 90);
    // With services alone the product column has nothing to show, so the result names it as hidden
    // for the caller.
    EXPECT_EQ(services.hiddenFields, QStringList{u("销售产品")});
    EXPECT_EQ(services.footers.value(u("服务项目")), u("合计"));
    EXPECT_EQ(services.footers.value(u("金额")), u("￥170.00"));
    ReportChoices all = choices;
    // Type 0 means services and products together: haircut, perm and shampoo. The blow-dry of the
    // unsettled B4 must not turn up as a fourth.
    all.itemType = 0;
    EXPECT_EQ(reports->Run(CodedReport::SaleItemTotal, all).rows.size(), 3);
    ReportChoices products = choices;
    products.itemType = 2;
    // The summary by category names its column after the chosen type, so the products' category is
    // read from the product field. The quantity is the line's amount of 2, not the number of
    // lines.
    const CodedResult kinds = reports->Run(CodedReport::SaleItemTypeTotal, products);
    ASSERT_EQ(kinds.rows.size(), 1);
    EXPECT_EQ(cell(kinds, 0, u("销售产品分类")), u("洗护"));
    EXPECT_EQ(kinds.footers.value(u("数量")), u("2.00"));
    EXPECT_EQ(kinds.footers.value(u("销售产品分类")), u("合计"));
}

// Ann has two shares on B1, yet its customer counts once: four rows, but two women and one man.
// Designated shares are counted per row, the haircut and the perm.
TEST_F(CodedReportsTest, CommissionDetailsCountEachCustomerOnce)
{
    ReportChoices all = choices;
    all.itemType = 0;
    const CodedResult r = reports->Run(CodedReport::EmpGainEntry, all);
    ASSERT_EQ(r.rows.size(), 4);
    EXPECT_EQ(cell(r, 0, u("员工姓名")), u("安娜"));
    EXPECT_EQ(cell(r, 0, u("指定客")), u("是"));
    EXPECT_EQ(r.footers.value(u("附加号")), u("女客数:2"));
    EXPECT_EQ(r.footers.value(u("员工编码")), u("男客数:1"));
    EXPECT_EQ(r.footers.value(u("员工姓名")), u("总客数:3"));
    EXPECT_EQ(r.footers.value(u("指定客")), QStringLiteral("2"));
    EXPECT_EQ(r.footers.value(u("提成金额")), u("￥20.00"));
    EXPECT_EQ(r.footers.value(u("业绩")), u("￥200.00"));
    ReportChoices boOnly = all;
    boOnly.employeeId = bo;
    boOnly.employeeName = u("博文");
    EXPECT_EQ(reports->Run(CodedReport::EmpGainEntry, boOnly).rows.size(), 1);
}

// This report needs an employee and refuses without one. Ann's three shares come first, at rows 0
// to 2, and the ten appended rows follow at 3 to 12, their positions listed in summaryRows.
TEST_F(CodedReportsTest, CommissionTotalsAppendTheSummaryRows)
{
    ReportChoices c = choices;
    expectRaises(CodedReport::EmpGainTotal, c, "请选择员工");
    c.employeeId = ann;
    c.employeeName = u("安娜");
    const CodedResult r = reports->Run(CodedReport::EmpGainTotal, c);
    ASSERT_EQ(r.rows.size(), 3 + 10);
    EXPECT_EQ(r.summaryRows.size(), 10);
    EXPECT_EQ(r.summaryRows.first(), 3);
    // The total row: two designated, 4 pieces, 170 after discount, 17 gain.
    EXPECT_EQ(cell(r, 4, u("员工编码")), u("合计:"));
    EXPECT_EQ(cell(r, 4, u("员工姓名")), u("女客数:2"));
    EXPECT_EQ(cell(r, 4, u("服务项目")), u("男客数:0"));
    EXPECT_EQ(cell(r, 4, u("销售产品")), u("总客数:2"));
    EXPECT_EQ(number(r, 4, u("指定客")), 2);
    EXPECT_EQ(number(r, 4, u("数量")), 4);
    EXPECT_EQ(number(r, 4, u("折后金额")), 170);
    EXPECT_EQ(number(r, 4, u("提成金额")), 17);
    // Designated, not designated, services, products.
    EXPECT_EQ(cell(r, 5, u("服务项目")), u("指定客合计"));
    // The same 170 is split in two ways: designated 50 + 80 = 130 against 40, then services 130
    // against products 40. Either pair must add up to the total row.
    EXPECT_EQ(number(r, 5, u("折后金额")), 130);
    EXPECT_EQ(number(r, 6, u("折后金额")), 40);
    EXPECT_EQ(number(r, 7, u("折后金额")), 130);
    EXPECT_EQ(cell(r, 8, u("销售产品")), u("销售产品合计"));
    EXPECT_EQ(number(r, 8, u("折后金额")), 40);
    EXPECT_EQ(cell(r, 9, u("员工编码")), u("项目汇总:"));
    // From here there is one row per item, with the name in the service or the product column
    // according to its type.
    EXPECT_EQ(cell(r, 10, u("服务项目")), u("剪发"));
    EXPECT_EQ(cell(r, 11, u("销售产品")), u("洗发水"));
    EXPECT_EQ(cell(r, 12, u("服务项目")), u("烫发"));
    EXPECT_EQ(number(r, 12, u("提成金额")), 8);
}

// Deposits and withdrawals come from the member module as lists per day, and the report joins them
// to the bills' days by date.
TEST_F(CodedReportsTest, RevenueTotalsAddDepositsToTheDay)
{
    m_system.depositDays.fields = QStringList{u("日期"), u("现金收入"), u("充值金额"), u("实收金额")};
    m_system.depositDays.rows = {{QStringLiteral("2026-03-09"), 100.0, 120.0, 100.0}};
    m_system.withdrawalDays.fields = QStringList{u("日期"), u("取款金额")};
    m_system.withdrawalDays.rows = {{QStringLiteral("2026-03-10"), 15.0}};
    const CodedResult r = reports->Run(CodedReport::RevenueTotal, choices);
    ASSERT_EQ(r.rows.size(), 2);
    // A deposit paid in cash is the day's cash income too.
    EXPECT_EQ(number(r, 0, u("现金收入")), 150);
    EXPECT_EQ(number(r, 0, u("卡内消费")), 40);
    EXPECT_EQ(number(r, 0, u("充值金额")), 120);
    // This figure is a count of card uses, from intPayTime, which is why its footer has no
    // currency sign.
    EXPECT_EQ(number(r, 1, u("次卡消费")), 2);
    EXPECT_EQ(number(r, 1, u("取款金额")), 15);
    EXPECT_EQ(r.footers.value(u("现金收入")), u("￥150.00"));
    EXPECT_EQ(r.footers.value(u("次卡消费")), u("2.00"));
}

// With a workday starting at 06:00, the chosen last day runs on until one second before 06:00 of
// the next date. The stub records the window it was asked for, so both ends can be compared
// exactly.
TEST_F(CodedReportsTest, RevenueDetailsReadDepositsOverTheWorkdayWindow)
{
    m_system.workdayBegin = QTime(6, 0);
    m_system.deposits.fields = QStringList{QStringLiteral("dtmCreateTime"), QStringLiteral("vhrCode"), u("现金收入"),
                                           u("充值金额"), u("实收金额")};
    m_system.deposits.rows = {{QStringLiteral("2026-03-10 07:00:00"), QStringLiteral("C1"), 100.0, 120.0, 100.0}};
    m_system.withdrawals.fields = QStringList{QStringLiteral("dtmTime"), QStringLiteral("decMoney")};
    m_system.withdrawals.rows = {{QStringLiteral("2026-03-10 08:00:00"), 15.0}};
    const CodedResult r = reports->Run(CodedReport::RevenueEntry, choices);
    EXPECT_EQ(m_system.askedStart, QDateTime(QDate(2026, 3, 9), QTime(6, 0)));
    EXPECT_EQ(m_system.askedFinish, QDateTime(QDate(2026, 3, 11), QTime(5, 59, 59)));
    // Four lines and three subtotals, a deposit, a withdrawal, three totals.
    ASSERT_EQ(r.rows.size(), 12);
    EXPECT_EQ(cell(r, 0, u("单据号")), u("B1"));
    EXPECT_EQ(cell(r, 0, u("服务项目")), u("剪发"));
    EXPECT_EQ(cell(r, 1, u("销售产品")), u("洗发水"));
    EXPECT_EQ(cell(r, 2, u("单据号")), u("B1:小计"));
    EXPECT_EQ(number(r, 2, u("现金收入")), 50);
    EXPECT_EQ(cell(r, 7, u("类型")), u("存款"));
    EXPECT_EQ(number(r, 7, u("充值实收")), 100);
    EXPECT_EQ(cell(r, 8, u("类型")), u("取款"));
    EXPECT_EQ(cell(r, 9, u("类型")), u("前台合计"));
    // The front desk total is 180, B1's 100 plus B5's 80, although B2's line of 30 is listed among
    // the rows.
    EXPECT_EQ(number(r, 9, u("金额")), 180);
    EXPECT_EQ(number(r, 10, u("现金收入")), 100);
    EXPECT_EQ(number(r, 10, u("取款金额")), 15);
    // The last row joins the two totals above it: 50 cash from bills and 100 from deposits.
    EXPECT_EQ(number(r, 11, u("现金收入")), 150);
    EXPECT_EQ(r.summaryRows, (QList<int>{9, 10, 11}));
    // Without the box the window is the calendar days.
    ReportChoices calendar = choices;
    calendar.workdayWindow = false;
    reports->Run(CodedReport::RevenueEntry, calendar);
    EXPECT_EQ(m_system.askedFinish, QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
}

class ExpenseAndPointsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        reports = std::make_unique<TDM_CodedReports>(db(), m_system, m_system);
        // Type 2 is income and type 1 expense. E1 and E2 give 100 - 30 = 70 for the rent; E3 is
        // voided and E4 deleted, so the item they share must not appear in the reports.
        expense("E1", 2, "房租", 100, "2026-03-09", true, false, 0);
        expense("E2", 1, "房租", 30, "2026-03-09", false, false, 0);
        expense("E3", 1, "水电", 20, "2026-03-09", true, true, 0);
        expense("E4", 1, "水电", 50, "2026-03-09", true, false, 1);
        const int towel = insert(QStringLiteral("insert into Gift (vhrName) values (?)"), {u("毛巾")});
        const int umbrella = insert(QStringLiteral("insert into Gift (vhrName) values (?)"), {u("雨伞")});
        exchange("8001", towel, 2, 200, "2026-03-09 10:00:00");
        exchange("8002", umbrella, 1, 300, "2026-03-10 10:00:00");
        // This exchange lies before the chosen range, so it shows up only in queries that ignore
        // the dates.
        exchange("8001", umbrella, 1, 300, "2026-02-01 10:00:00");
        choices.begin = QDate(2026, 3, 9);
        choices.end = QDate(2026, 3, 10);
    }
    void TearDown() override
    {
        reports.reset();
        ReportsTest::TearDown();
    }
    // Writes a bill with a single entry. Audited and voided are expressed by a time being present
    // or NULL, deleted by a flag. The money is stored positive for both types; the sign comes from
    // the report.
    void expense(const char *code, int type, const char *item, double money, const char *day, bool audited, bool voided,
                 int deleted)
    {
        const int id = insert(QStringLiteral("insert into Expense_Bill (vhrBillCode, intBillType, dtmBillDate, "
                                             "dtmAuditTime, dtmBackOutTime, intIsDel) values (?, ?, ?, ?, ?, ?)"),
                              {QString::fromLatin1(code), type, QString::fromLatin1(day),
                               audited ? QVariant(QStringLiteral("2026-03-09 20:00:00")) : QVariant(),
                               voided ? QVariant(QStringLiteral("2026-03-09 21:00:00")) : QVariant(), deleted});
        insert(QStringLiteral("insert into Expense_BillEntry (intBillID, vhrItemName, decPayMoney) values (?, ?, ?)"),
               {id, u(item), money});
    }
    void exchange(const char *card, int gift, double amount, double cent, const char *at)
    {
        insert(QStringLiteral("insert into CentConvertGift (vhrMemberCardNO, vhrMemberName, intGiftID, decAmount, "
                              "decTotalCent, dtmCreateTime) values (?, ?, ?, ?, ?, ?)"),
               {QString::fromLatin1(card), u("会员"), gift, amount, cent, QString::fromLatin1(at)});
    }
    std::unique_ptr<TDM_CodedReports> reports;
    ReportChoices choices;
};

TEST_F(ExpenseAndPointsTest, IncomeMinusExpensePerItemByAuditState)
{
    struct Case
    {
        int audit;
        double rent;
    };
    // An unaudited bill counts under "全部" and "未审核"; voided and deleted never.
    for (const Case c : {Case{2, 70}, Case{1, 100}, Case{0, -30}}) {
        ReportChoices ch = choices;
        ch.audit = c.audit;
        const CodedResult r = reports->Run(CodedReport::ExpenseItemTotal, ch);
        ASSERT_EQ(r.rows.size(), 1) << c.audit;
        EXPECT_EQ(r.rows.value(0, QStringLiteral("vhrItemName")).toString(), u("房租"));
        EXPECT_EQ(r.rows.value(0, QStringLiteral("PayMoney")).toDouble(), c.rent);
        EXPECT_EQ(r.footers.value(QStringLiteral("vhrItemName")), u("合计 记录数:1"));
    }
    const CodedResult entry = reports->Run(CodedReport::ExpenseEntry, choices);
    ASSERT_EQ(entry.rows.size(), 2);
    // E2 is stored as 30 and listed as -30, so the footer is a plain sum: 100 - 30 = 70.
    EXPECT_EQ(entry.rows.value(1, QStringLiteral("decPayMoney")).toDouble(), -30);
    EXPECT_EQ(entry.rows.value(1, QStringLiteral("vhrBillType")).toString(), u("支出"));
    EXPECT_EQ(entry.footers.value(QStringLiteral("decPayMoney")), u("￥70.00"));
    EXPECT_EQ(entry.footers.value(QStringLiteral("dtmBillDate")), u("记录数:2"));
    EXPECT_EQ(entry.conditionText, u("审核情况:全部 单据日期:从2026-03-09 到 2026-03-10"));
    ReportChoices typed = choices;
    // The bill type has its own switch, useBillType, beside its value. The item filter is set as
    // well, and both are added to the end of the condition text.
    typed.useBillType = true;
    typed.billType = 2;
    typed.billTypeName = u("收入");
    typed.item = u("房租");
    const CodedResult income = reports->Run(CodedReport::ExpenseEntry, typed);
    EXPECT_EQ(income.rows.size(), 1);
    EXPECT_TRUE(income.conditionText.endsWith(u(" 收、支项目:房租 单据类型:收入")));
    // The item list for the choice is wider than the report: the second item is offered although
    // the fixture has it only on the voided and the deleted bill.
    EXPECT_EQ(reports->ExpenseItems(), (QStringList{u("房租"), u("水电")}));
}

TEST_F(ExpenseAndPointsTest, PointsExchangesByDateAndCard)
{
    const CodedResult entry = reports->Run(CodedReport::CentConvertGiftEntry, choices);
    ASSERT_EQ(entry.rows.size(), 2);
    EXPECT_EQ(entry.rows.value(0, QStringLiteral("vhrGiftName")).toString(), u("毛巾"));
    EXPECT_EQ(entry.footers.value(QStringLiteral("decAmount")), QStringLiteral("3.00"));
    EXPECT_EQ(entry.footers.value(QStringLiteral("decTotalCent")), QStringLiteral("500.00"));
    EXPECT_EQ(entry.footers.value(QStringLiteral("vhrMemberName")), u("记录数:2"));
    // Without dates every exchange of the card; the line shows only the card.
    ReportChoices card = choices;
    card.useDates = false;
    // The blanks around the number are deliberate: they must be trimmed before the search and in
    // the condition text. The February exchange is included, which makes two rows for this card.
    card.cardNo = QStringLiteral(" 8001 ");
    const CodedResult mine = reports->Run(CodedReport::CentConvertGiftEntry, card);
    EXPECT_EQ(mine.rows.size(), 2);
    EXPECT_EQ(mine.conditionText, u(" 卡号:8001"));
    ReportChoices everything = choices;
    everything.useDates = false;
    const CodedResult total = reports->Run(CodedReport::CentConvertGiftTotal, everything);
    ASSERT_EQ(total.rows.size(), 2);
    EXPECT_EQ(total.rows.value(1, QStringLiteral("vhrGiftName")).toString(), u("雨伞"));
    // Both umbrella exchanges fold into one row, 300 + 300 = 600, and the towel's 200 brings the
    // footer to 800.
    EXPECT_EQ(total.rows.value(1, QStringLiteral("decTotalCent")).toDouble(), 600);
    EXPECT_EQ(total.footers.value(QStringLiteral("decTotalCent")), QStringLiteral("800.00"));
    ReportChoices bad = choices;
    // useDates is still at its default here, so an invalid begin date is refused; the cases above
    // ran with the dates switched off.
    bad.begin = QDate();
    try {
        reports->Run(CodedReport::CentConvertGiftTotal, bad);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("请输入日期"));
    }
}

} // namespace

// The member module hands its deposit and withdrawal lists over as texts
// (every value as the database gave it, written out). Whatever a report
// builds from them, every value of a figure column (one that stands right)
// is a number or empty, so the grid, the print and the workbook take figures.
TEST_F(CodedReportsTest, EveryFigureColumnOfEveryReportHoldsNumbers)
{
    // Builds a row of text values. An empty string becomes a null QVariant, so a missing figure
    // can be told apart from the text "0".
    const auto texts = [](std::initializer_list<const char *> values) {
        QVariantList row;
        for (const char *v : values)
            row << (*v ? QVariant(QString::fromUtf8(v)) : QVariant());
        return row;
    };
    m_system.deposits.fields = QStringList{QStringLiteral("dtmCreateTime"), QStringLiteral("vhrCode"), u("现金收入"), u("优惠券"),
                                           u("银行卡"), u("会员挂账"), u("免单"), u("充值金额"), u("实收金额")};
    m_system.deposits.rows = {texts({"2026-03-10 22:56:33", "C1", "1000.0", "0.0", "0", "", "0.0", "1000", "1000.0"})};
    m_system.withdrawals.fields = QStringList{QStringLiteral("dtmTime"), QStringLiteral("decMoney")};
    m_system.withdrawals.rows = {texts({"2026-03-10 08:00:00", "15.5"})};
    m_system.depositDays.fields = QStringList{u("日期"), u("现金收入"), u("充值金额"), u("实收金额")};
    m_system.depositDays.rows = {texts({"2026-03-10", "1000.0", "1000.0", "1000.0"})};
    m_system.withdrawalDays.fields = QStringList{u("日期"), u("取款金额")};
    m_system.withdrawalDays.rows = {texts({"2026-03-10", "15.5"})};
    ReportChoices c = choices;
    // The commission totals refuse to run without an employee, which would end the loop below with
    // an exception.
    c.employeeId = ann;
    c.employeeName = u("安娜");
    int figures = 0;
    // Walks the enum by value, so the reports must stay consecutive between these two ends. One
    // added after the last would not be covered until this bound is moved.
    for (int k = int(CodedReport::SaleBillTotal); k <= int(CodedReport::CentConvertGiftTotal); ++k) {
        const auto report = CodedReport(k);
        const CodedReportInfo info = reports->Describe(report);
        const CodedResult r = reports->Run(report, c);
        for (const CodedColumn &column : info.columns) {
            // Text columns may hold anything. A described column that is absent from this result's
            // rows is passed over, as there is no value to check.
            if (column.alignment != 1 || r.rows.fieldIndex(column.field) < 0)
                continue;
            for (int row = 0; row < r.rows.size(); ++row) {
                const QVariant v = r.rows.value(std::size_t(row), column.field);
                const int type = v.typeId();
                EXPECT_TRUE(v.isNull() || type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                    << info.caption.toStdString() << ", " << column.title.toStdString() << ", row " << row << ": "
                    << v.toString().toStdString() << " (" << v.typeName() << ")";
                figures += v.isNull() ? 0 : 1;
            }
        }
    }
    // Guards against a hollow pass: with empty results or no matching columns, the type check
    // above would succeed without having looked at a figure.
    EXPECT_GT(figures, 100);
    // The deposit's figures are the ones handed over.
    const CodedResult r = reports->Run(CodedReport::RevenueEntry, c);
    int deposit = -1;
    for (int row = 0; row < r.rows.size(); ++row)
        if (cell(r, row, u("类型")) == u("存款"))
            deposit = row;
    // Without a deposit row the index would still be -1 and turn into a huge std::size_t below, so
    // the test stops here.
    ASSERT_GE(deposit, 0);
    // QVariant compares type as well as value between text and numbers, so "1000.0" left as text
    // would fail. A zero handed over stays 0, while the empty charge-to-account value stays null.
    EXPECT_EQ(r.rows.value(std::size_t(deposit), u("现金收入")), QVariant(1000.0));
    EXPECT_EQ(r.rows.value(std::size_t(deposit), u("优惠券")), QVariant(0.0));
    EXPECT_TRUE(r.rows.value(std::size_t(deposit), u("会员挂账")).isNull());
}
