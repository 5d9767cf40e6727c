// The shop's days of a month: sales, their payments by mode (the shop's
// extra modes too), deposits and their payments, withdrawals, service
// charges, member credit and the category columns, worked out by hand.
#include "TurnoverFixture.h"
#include "tests/testmain/FakeRunContext.h"

#include "core/widgets/SheetGrid.h"
#include "reports/turnover/ShopDaySheet.h"
#include "reports/turnover/StatisticsCategories.h"
#include "reports/turnover/TurnoverFigures.h"
#include "reports/turnover/ui/Tfm_DayTurnoverMonthSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>

using namespace quellix;
using namespace quellix::test;

namespace {

// On top of the bills: B1 paid 70 cash and 30 by extra mode 22, B2 200 by
// money card (150 received, 26 points added) and 60 on credit; B4 (voided)
// 500 cash. A deposit of 1000 (800 received, 200 and 50 points given) paid
// 500 by bank card and 300 by extra mode 23, a card issued, a withdrawal
// of 80, a service charge of 5, a repayment of 40 cash and 15 by mode 22.
// Extra modes: 22 for sales and repayments, 23 for deposits, 24 not shown.
class ShopDayTest : public TurnoverTest
{
protected:
    void SetUp() override
    {
        TurnoverTest::SetUp();
        const QString at = kDay.toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
        pay(1, 1, 70);
        pay(1, 22, 30);
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,decAccountMoney,"
                                 "decRealMoney,decAddCent,dtmPayTime) values(1,2,2,200,200,150,26,?),(1,2,10,60,null,null,null,?)"),
                  {at, at});
        pay(4, 1, 500);
        db().exec(QStringLiteral("insert into SaveMoneyBill(intID,dtmBillDate,dtmCreateTime,decAccountMoney,decFundMoney,"
                                 "decPresentMoney,decPresentCent) values(50,?,?,1000,800,200,50)"),
                  {kDay.toString(Qt::ISODate), at});
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,dtmPayTime) "
                                 "values(2,50,6,500,?),(2,50,23,300,?)"),
                  {at, at});
        db().exec(QStringLiteral("insert into Card_OperateRecords(intType,dtmTime,dtmBillDate) values(1,?,?)"), {at, at});
        db().exec(QStringLiteral("insert into Card_WithdrawalRecords(decMoney,dtmTime,dtmBillDate) values(80,?,?)"), {at, at});
        db().exec(QStringLiteral("insert into Card_ServiceChargeRecord(decMoney,dtmTime,dtmBillDate) values(5,?,?)"), {at, at});
        db().exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords(intID,dtmBillDate) values(60,?)"), {at});
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,dtmPayTime) "
                                 "values(3,60,1,40,?),(3,60,22,15,?)"),
                  {at, at});
        m_common.addPayMode(22, QStringLiteral("美团"), true, true, false, true);
        m_common.addPayMode(23, QStringLiteral("储值券"), true, false, true, false);
        m_common.addPayMode(24, QStringLiteral("停用"), false, true, true, true);
    }
};

QStringList filledDay(const SheetRows &rows, std::size_t r)
{
    QStringList out;
    for (const QString &f : rows.fields) {
        const QVariant v = rows.value(r, f);
        if (!v.isNull() && f != QLatin1String("dtmDate") && f != QLatin1String("vhrWeek"))
            out << f + QLatin1Char('=') + QString::number(v.toDouble());
    }
    return out;
}

} // namespace

TEST_F(ShopDayTest, TheExtraPayModesGetTheirColumnsWhereTheyAreUsed)
{
    const QList<ExtraPayMode> extra = ShopDaySheet::ExtraModesOf(m_common.PayModeExtra());
    QStringList fields;
    for (const RunColumn &c : ShopDaySheet::FixedColumns(false, extra))
        fields << c.field;
    EXPECT_TRUE(fields.contains(QStringLiteral("decSalePayMode_22")));
    EXPECT_TRUE(fields.contains(QStringLiteral("decMemberBack_22")));
    EXPECT_TRUE(fields.contains(QStringLiteral("decCardMoney_23")));
    EXPECT_FALSE(fields.contains(QStringLiteral("decCardMoney_22")));
    EXPECT_FALSE(fields.join(QLatin1Char(' ')).contains(QStringLiteral("24")));
    // Right after the column each follows.
    EXPECT_EQ(fields.indexOf(QStringLiteral("decSalePayMode_22")), fields.indexOf(QStringLiteral("decMemberCreditMoney")) + 1);
    // The new account style's columns exist only with it on.
    EXPECT_FALSE(fields.contains(QStringLiteral("decFundPresentMoney")));
    QStringList titles;
    for (const RunColumn &c : ShopDaySheet::FixedColumns(true, extra))
        titles << c.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("会员卡|充值|赠送|金额")));
    EXPECT_TRUE(titles.contains(QStringLiteral("账单结算|卡内指定结算|账户额")));
}

TEST_F(ShopDayTest, EachDayShowsTheShopsSalesDepositsAndCredit)
{
    groupCategories();
    const QList<ExtraPayMode> extra = ShopDaySheet::ExtraModesOf(m_common.PayModeExtra());
    PickList none;
    const RunColumns run = BuildCategoryColumns(CategorySheet::ShopDays, StatisticsCategories(db()).CategoryList(), none,
                                                none, {});
    const QList<RunColumn> fixed = ShopDaySheet::FixedColumns(true, extra);
    SheetRows rows = ShopDaySheet::ListDays(kDay, fixed, run);
    ASSERT_EQ(rows.size(), 31);
    ShopDaySheet(db()).Extract(rows, AllBills, extra, run, true, false);
    EXPECT_EQ(filledDay(rows, 1),
              (QStringList{"intTodayPers_W=1", "intTodayPers_M=1", "intTodayPers=2", "decTodayMoney=360", "intCardCount=1",
                           "decCardMoney=1000", "decCardFundMoney=800", "decFundPresentMoney=200", "decFundPresentCent=50",
                           "decCardMoney_Bank=500", "decCardMoney_23=300", "decCardWithdrawalMoney=80",
                           "decServiceChargeDeductMoney=5", "decCashMoney=70", "decMoneyCardMoney=200",
                           "decMoneyCardFundMoney=150", "decMemberCreditMoney=60", "decSalePayMode_22=30",
                           "decConsumeAddCent=26", "decMemberCreditTotal=60", "decMemberCreditBack_Cash=40",
                           "decMemberBack_22=15", "nClientCount_401=1", "fTotalMoney_401=60", "nClientCount_301=1",
                           "fTotalMoney_301=100", "nClientCount_302=1", "fTotalMoney_302=200", "fCategoryMoney_1001=300"}));
    // 03-03: B3 (a member, 150 of 烫发) only.
    EXPECT_EQ(filledDay(rows, 2), (QStringList{"intTodayPers_W=1", "intTodayPers=1", "decTodayMoney=150",
                                               "nClientCount_302=1", "fTotalMoney_302=150", "fCategoryMoney_1001=150"}));
    // Only the bills not paid by card: B1; its credit-free day.
    rows = ShopDaySheet::ListDays(kDay, fixed, run);
    ShopDaySheet(db()).Extract(rows, NotCardBills, extra, run, true, false);
    EXPECT_EQ(rows.value(1, QStringLiteral("decTodayMoney")).toDouble(), 100);
    EXPECT_TRUE(rows.value(1, QStringLiteral("decMemberCreditTotal")).isNull());
    EXPECT_EQ(rows.value(1, QStringLiteral("decCardMoney")).toDouble(), 1000); // deposits know no bill range
    // Each category as a whole.
    const RunColumns totals = BuildCategoryColumns(CategorySheet::ShopDays, StatisticsCategories(db()).CategoryList(),
                                                   none, none, {true, false, true});
    rows = ShopDaySheet::ListDays(kDay, fixed, totals);
    ShopDaySheet(db()).Extract(rows, AllBills, extra, totals, true, true);
    EXPECT_EQ(rows.value(1, QStringLiteral("fCategoryBillCount_1001")).toDouble(), 2);
    EXPECT_EQ(rows.value(1, QStringLiteral("fCategoryMoney_1001")).toDouble(), 300);
    EXPECT_EQ(rows.value(1, QStringLiteral("fCategoryBillCount_1002")).toDouble(), 1);
    EXPECT_EQ(rows.value(1, QStringLiteral("fCategoryMoney_1002")).toDouble(), 60);
}

// A deposit, card issue or withdrawal falls on its bill date, else (none
// set) on the time it was made, whatever form the date was kept in: the
// bare day the program writes, a midnight stamp of older rows, a moment at
// either edge of the day, with a "T" or a fraction of a second. Each day's
// figures are those the dates put through datetime() give, read as a
// range on the stored text instead.
TEST_F(ShopDayTest, DepositsCardIssuesAndWithdrawalsFallOnTheDayTheirDatesName)
{
    const QString d0 = kDay.addDays(-1).toString(Qt::ISODate), d1 = kDay.toString(Qt::ISODate),
                  d2 = kDay.addDays(1).toString(Qt::ISODate);
    const struct
    {
        QVariant billDate, made;
        int day; // 0 kDay-1, 1 kDay, 2 kDay+1
    } dates[] = {
        {d1, d1 + QStringLiteral(" 23:59:59"), 1},
        {d1, d2 + QStringLiteral(" 00:00:00"), 1},
        {QVariant(), d1 + QStringLiteral(" 00:00:00"), 1},
        {QString(""), d1 + QStringLiteral(" 23:59:59"), 1},
        {QVariant(), d2 + QStringLiteral(" 00:00:00"), 2},
        {QString(""), d0 + QStringLiteral(" 23:59:59"), 0},
        {d1 + QStringLiteral(" 00:00:00"), d1 + QStringLiteral(" 08:00:00"), 1},
        {d0 + QStringLiteral(" 23:59:59"), d1 + QStringLiteral(" 00:00:01"), 0},
        {d1 + QStringLiteral("T23:59:59"), d1 + QStringLiteral(" 12:00:00"), 1},
        {d1 + QStringLiteral(" 23:59:59.999"), d1 + QStringLiteral(" 12:00:00"), 1},
        {d2, d1 + QStringLiteral(" 23:59:59"), 2},
        {d2 + QStringLiteral(" 00:00:00"), d2 + QStringLiteral(" 00:00:00"), 2},
    };
    const struct
    {
        const char *table, *made, *money, *field;
    } kinds[] = {
        {"SaveMoneyBill", "dtmCreateTime", "decAccountMoney", "decCardMoney"},
        {"Card_OperateRecords", "dtmTime", nullptr, "intCardCount"},
        {"Card_WithdrawalRecords", "dtmTime", "decMoney", "decCardWithdrawalMoney"},
    };
    double byDay[3] = {};
    for (const auto &k : kinds) {
        const QString table = QString::fromLatin1(k.table), made = QString::fromLatin1(k.made);
        for (std::size_t i = 0; i < std::size(dates); ++i) {
            // Money apart by powers of two, so each day's sum tells which rows it took.
            const double money = double(1 << (i + 4));
            if (k.money)
                db().exec(QStringLiteral("insert into %1(dtmBillDate,%2,%3) values(?,?,?)").arg(table, made, QLatin1String(k.money)),
                          {dates[i].billDate, dates[i].made, money});
            else
                db().exec(QStringLiteral("insert into %1(intType,dtmBillDate,%2) values(1,?,?)").arg(table, made),
                          {dates[i].billDate, dates[i].made});
            if (k.money && qstrcmp(k.money, "decAccountMoney") == 0)
                byDay[dates[i].day] += money;
        }
    }
    SheetRows rows = ShopDaySheet::ListDays(kDay, ShopDaySheet::FixedColumns(false, {}), RunColumns{});
    ShopDaySheet(db()).Extract(rows, AllBills, {}, RunColumns{}, false, false);
    ASSERT_EQ(rows.size(), 31);
    int compared = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QDate day = rows.value(r, QStringLiteral("dtmDate")).toDate();
        const QString s = day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        const QString e = day.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        for (const auto &k : kinds) {
            const QString value = k.money ? QStringLiteral("sum(%1)").arg(QLatin1String(k.money)) : QStringLiteral("count(*)");
            const QString dayOf = QStringLiteral("datetime(ifnull(nullif(dtmBillDate,''),%1))").arg(QLatin1String(k.made));
            const double expected = db().scalar(QStringLiteral("select %1 from %2 where %3 %4>=? and %4<?")
                                                    .arg(value, QLatin1String(k.table),
                                                         k.money ? QString() : QStringLiteral("intType=1 and "), dayOf),
                                                {s, e})
                                        .toDouble();
            EXPECT_EQ(rows.value(r, QLatin1String(k.field)).toDouble(), expected) << k.field << " of " << s.toStdString();
            compared += expected != 0;
        }
    }
    EXPECT_EQ(compared, 9);
    // The fixture's own deposit of 1000 on kDay besides.
    EXPECT_EQ(rows.value(0, QStringLiteral("decCardMoney")).toDouble(), byDay[0]);
    EXPECT_EQ(rows.value(1, QStringLiteral("decCardMoney")).toDouble(), byDay[1] + 1000);
    EXPECT_EQ(rows.value(2, QStringLiteral("decCardMoney")).toDouble(), byDay[2]);
}

TEST_F(ShopDayTest, TheWindowKeepsItsSwitchesAndMakesNoColumnItTurnedOff)
{
    groupCategories();
    FakeRunContext context;
    context.now = QDateTime(kDay, QTime(18, 0));
    StatisticsCategories categories(db());
    ShopDaySheet shop(db());
    TurnoverSheetServices s;
    s.categories = &categories;
    s.shopDays = &shop;
    s.dao = m_dao.get();
    s.context = &context;
    s.common = &m_common;
    Tfm_DayTurnoverMonthSheet sheet(s);
    EXPECT_EQ(sheet.MonthBox()->currentText(), QStringLiteral("2026-03"));
    EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("fCategoryMoney_1001")), 0);
    EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("decFundPresentMoney")), 0);
    sheet.Extract();
    ASSERT_TRUE(sheet.Extracted());
    EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("decTodayMoney")), QStringLiteral("510"));
    if (!qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR").isEmpty()) {
        sheet.show();
        QCoreApplication::processEvents();
        sheet.grab().save(QDir(qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR")).filePath(QStringLiteral("sheet-512.png")));
    }
    sheet.CategoriesSwitch()->setChecked(false);
    EXPECT_FALSE(sheet.Extracted());
    EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("fCategoryMoney_1001")), 0);
    EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("nClientCount_301")), 0);
    EXPECT_FALSE(sheet.OnlyTotalSwitch()->isEnabled());
    EXPECT_EQ(context.params.value(QStringLiteral("DayTurnoverMonthSheet_Status")), QStringLiteral("p1=0;p2=0"));
}
