// The statistics categories, the run-time columns and the figures of the
// employee days, the employees' summary and the employee's sales summary,
// every expected figure worked out by hand from the fixture's bills.
#include "TurnoverFixture.h"

#include "core/tools/Exceptions.h"
#include "reports/turnover/CategoryColumns.h"
#include "reports/turnover/EmployeeDaySheet.h"
#include "reports/turnover/EmployeeSaleSummary.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"
#include "reports/turnover/StatisticsCategories.h"
#include "reports/turnover/TurnoverFigures.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Names come out in column order, so comparing them with an expected list checks the order of the
// columns as well as which ones exist.
QStringList fieldsOf(const RunColumns &c)
{
    QStringList out;
    for (const RunColumn &r : c.columns)
        out << r.field;
    return out;
}

// Same order as fieldsOf(). The heading levels inside a title are parted by "|", as in 产品|洗护类|客数.
QStringList titlesOf(const RunColumns &c)
{
    QStringList out;
    for (const RunColumn &r : c.columns)
        out << r.title;
    return out;
}

// "field=value" of every filled cell of a row, the given fields only.
QStringList filled(const SheetRows &rows, std::size_t r, const QStringList &skip = {})
{
    QStringList out;
    // Cells are collected in the order of rows.fields, so an expected list has to be written in
    // column order too.
    for (const QString &f : rows.fields) {
        const QVariant v = rows.value(r, f);
        // An empty cell is dropped but a stored zero is kept, so an exact match also proves that
        // no further column was filled. The card rows of the sales summary show this with
        // intBillCount=0.
        if (v.isNull() || skip.contains(f))
            continue;
        // Text is kept as it is and everything else goes through a double, so 160.0 becomes "160".
        // QString::number keeps six significant digits by default, so longer figures would be
        // rounded here. A date would come out as 0, which is why the callers skip dtmDate.
        out << f + QLatin1Char('=') + (v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble()));
    }
    return out;
}

} // namespace

// One database is carried through the whole test: no links at first, then the fixture's grouping,
// then a link taken out, then a category built and dropped through the callbacks. Each step starts
// from what the one before left, so they can't be reordered.
TEST_F(TurnoverTest, TheCategoryListAndTheFreeKindsFollowTheLinksOfTypeOne)
{
    StatisticsCategories c(db());
    EXPECT_TRUE(c.CategoryList().empty());
    groupCategories();
    const std::vector<CategoryLink> links = c.CategoryList();
    // An assertion that stops the test, because the lines below index the list. 产品 (1002) comes
    // ahead of 美发 (1001), so the list isn't in the order of the category ids.
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].categoryName, QStringLiteral("产品"));
    EXPECT_EQ(links[0].itemKind, 401);
    EXPECT_EQ(links[1].itemKind, 301);
    EXPECT_EQ(links[2].itemKind, 302);
    PickList free;
    c.FreeItemKinds(free);
    EXPECT_TRUE(free.isEmpty());
    // A group made through the dialog's callbacks, a kind put in and taken out.
    c.DeleteLink(1001, 302);
    // Emptied before it is used again, so the count of 1 can only come from this call: kind 302,
    // just unlinked from 1001.
    free.clear();
    c.FreeItemKinds(free);
    ASSERT_EQ(free.count(), 1);
    EXPECT_EQ(free.text(0), QStringLiteral("02:烫染类"));
    const KeyCorrelateCallbacks cb = c.Callbacks();
    // The id is only known from the return value, and the calls below need it. Kind 302 has no
    // category at this point, because DeleteLink took it out of 1001.
    const int id = cb.OnAppendCategory(QStringLiteral("烫染"));
    EXPECT_GT(cb.OnAppendCorrItem(id, 302), 0);
    PickList members;
    cb.OnGetCategoryItems(id, members);
    EXPECT_EQ(members.texts(), QStringList{QStringLiteral("02:烫染类")});
    // The category goes first and its link second. The count on BaseData then looks for the
    // category's own row by the id handed out above.
    cb.OnDeleteCategory(id);
    cb.OnDeleteCorrItem(id, 302);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from BaseData where intID=?"), {id}).toInt(), 0);
    // The link of another grouping stays.
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_KeyCorrelateSet where intType=100")).toInt(), 1);
}

TEST_F(TurnoverTest, TheRunTimeColumnsFollowTheCategoriesAndTheSwitches)
{
    // The two lists hold only 301 and 401, while the links also name 302. A 302 column therefore
    // shows that the columns were built from the links and not from these lists.
    PickList service, product;
    service.append(QStringLiteral("剪发类"), 301);
    product.append(QStringLiteral("洗护类"), 401);
    groupCategories();
    const std::vector<CategoryLink> links = StatisticsCategories(db()).CategoryList();
    struct Case
    {
        CategorySheet sheet;
        // False hands over an empty list of links, as for a shop that has set up no categories.
        bool withLinks;
        // The braces below give the switches in the order categories, splitDesignation, onlyTotal.
        CategorySwitches s;
        QStringList fields;
    };
    // A kind's group has three columns: customers, turnover and commission. 美发 therefore takes 2 x
    // 3 columns and a subtotal of two, which has no customer count. Splitting adds an "_S_" count
    // beside the plain one, and the shop's days have a bill count and turnover but no commission.
    const QList<Case> cases{
        // Without links: the plain kinds, not summed.
        {CategorySheet::EmployeeDays, false, {}, {"nClientCount_301", "fTotalMoney_301", "fGainMoney_301",
                                                  "nClientCount_401", "fTotalMoney_401", "fGainMoney_401"}},
        // 产品 has one kind: no subtotal; 美发 two kinds and its subtotal.
        {CategorySheet::EmployeeDays, true, {}, {"nClientCount_401", "fTotalMoney_401", "fGainMoney_401",
                                                 "nClientCount_301", "fTotalMoney_301", "fGainMoney_301",
                                                 "nClientCount_302", "fTotalMoney_302", "fGainMoney_302",
                                                 "fCategoryMoney_1001", "fCategoryGainMoney_1001"}},
        // The summary with the categories off falls back to the plain kinds.
        {CategorySheet::EmployeeSummary, true, {false, false, false}, {"nClientCount_301", "fTotalMoney_301",
                                                                       "fGainMoney_301", "nClientCount_401",
                                                                       "fTotalMoney_401", "fGainMoney_401"}},
        // Totals only: one group per category, even for a lone kind.
        {CategorySheet::EmployeeSummary, true, {true, false, true}, {"nCategoryClientCount_1002", "fCategoryMoney_1002",
                                                                     "fCategoryGainMoney_1002", "nCategoryClientCount_1001",
                                                                     "fCategoryMoney_1001", "fCategoryGainMoney_1001"}},
        {CategorySheet::EmployeeSummary, true, {true, true, true}, {"nCategoryClientCount_1002", "nCategoryClientCount_S_1002",
                                                                    "fCategoryMoney_1002", "fCategoryGainMoney_1002",
                                                                    "nCategoryClientCount_1001", "nCategoryClientCount_S_1001",
                                                                    "fCategoryMoney_1001", "fCategoryGainMoney_1001"}},
        // The shop's days with the categories off: no column at all.
        {CategorySheet::ShopDays, true, {false, false, false}, {}},
        {CategorySheet::ShopDays, true, {true, false, true}, {"fCategoryBillCount_1002", "fCategoryMoney_1002",
                                                              "fCategoryBillCount_1001", "fCategoryMoney_1001"}},
    };
    for (const Case &c : cases) {
        const RunColumns run = BuildCategoryColumns(c.sheet, c.withLinks ? links : std::vector<CategoryLink>{}, service,
                                                    product, c.s);
        // The sheet and withLinks are printed on a failure, but several cases share both, so the
        // differing lists have to tell those apart.
        EXPECT_EQ(fieldsOf(run), c.fields) << int(c.sheet) << c.withLinks;
    }
    const RunColumns days = BuildCategoryColumns(CategorySheet::EmployeeDays, links, service, product, {});
    EXPECT_EQ(titlesOf(days).mid(0, 3), (QStringList{QStringLiteral("产品|洗护类|客数"), QStringLiteral("产品|洗护类|业绩"),
                                                     QStringLiteral("产品|洗护类|提成额")}));
    EXPECT_EQ(titlesOf(days).last(), QStringLiteral("美发|小计|提成额"));
    // Stops the test before groups[3] is read from a shorter list. The four groups are kinds 401,
    // 301 and 302, then the subtotal of 美发.
    ASSERT_EQ(days.groups.size(), 4u);
    EXPECT_FALSE(days.groups[0].inSum); // the lone kind is its category's total
    EXPECT_TRUE(days.groups[1].inSum);
    EXPECT_TRUE(days.groups[3].categoryTotal);
    // The subtotal starts after three kinds of three columns each: 401 at 0, 301 at 3, 302 at 6,
    // so 9.
    EXPECT_EQ(days.groups[3].fieldIndex, 9);
}

TEST_F(TurnoverTest, TheEmployeeDaysAreListedByTheCalendar)
{
    const SheetRows leap = EmployeeDaySheet::ListDays(QDate(2024, 2, 1), {});
    EXPECT_EQ(leap.size(), 29);
    // kDay is the 2nd, yet the list starts on the 1st: any day stands for its whole month. Row r
    // is thus day r + 1, which the other tests rely on when they read row 1 as 03-02.
    const SheetRows march = EmployeeDaySheet::ListDays(kDay, {});
    ASSERT_EQ(march.size(), 31);
    EXPECT_EQ(march.value(0, QStringLiteral("vhrWeek")).toString(), QStringLiteral("日")); // 2026-03-01 a Sunday
    EXPECT_EQ(march.value(1, QStringLiteral("vhrWeek")).toString(), QStringLiteral("一"));
}

// Runs employee 1 through a whole month, first with all bills and then with the card bills only.
// The headline turnover of 03-02 takes the first share alone, 100 + 60 = 160, while
// fTotalMoney_301 takes both shares of B1's line, 100 + 20 = 120. The commission is 12 + 6 = 18.
TEST_F(TurnoverTest, TheEmployeeDaysCountEachLineOnceAndEveryShareInTheCommission)
{
    groupCategories();
    PickList none;
    const RunColumns run = BuildCategoryColumns(CategorySheet::EmployeeDays, StatisticsCategories(db()).CategoryList(),
                                                none, none, {});
    // The rows must be listed with the same run columns that Extract gets, since Extract fills the
    // cells in place.
    SheetRows rows = EmployeeDaySheet::ListDays(kDay, run);
    EmployeeDaySheet(db()).Extract(rows, 1, AllBills, run);
    const QStringList skip{QStringLiteral("dtmDate"), QStringLiteral("vhrWeek")};
    // 03-02: B1 (first share 100 of the line) and B2 (60); the second share
    // of B1's line adds to the commission only; B4 voided, B5 out of statistics.
    EXPECT_EQ(filled(rows, 1, skip),
              (QStringList{"intTodayPers=2", "decTodayMoney=160", "decGainMoney=18", "intClientCount_M=1",
                           "intClientCount=2", "intSpecifyClientCount_W=1", "intSpecifyClientCount=1",
                           "intCardCount=1", "decSufficientMoney=500", "decCardTurnoverMoney=800",
                           "decCardGainMoney=55", "nClientCount_401=1", "fTotalMoney_401=60", "fGainMoney_401=6",
                           "nClientCount_301=1", "fTotalMoney_301=120", "fGainMoney_301=12",
                           "fCategoryMoney_1001=120", "fCategoryGainMoney_1001=12"}));
    // 03-03: B3, a member's bill without a sex on it: the member is a woman.
    EXPECT_EQ(filled(rows, 2, skip),
              (QStringList{"intTodayPers=1", "decTodayMoney=150", "decGainMoney=15", "intClientCount_W=1",
                           "intClientCount=1", "nClientCount_302=1", "fTotalMoney_302=150", "fGainMoney_302=15",
                           "fCategoryMoney_1001=150", "fCategoryGainMoney_1001=15"}));
    EXPECT_TRUE(filled(rows, 3, skip).isEmpty());
    // Only the card bills: B2 on 03-02.
    rows = EmployeeDaySheet::ListDays(kDay, run);
    // The rows were listed afresh just before, so nothing of the first pass can remain. B2 holds
    // only a product, so the 301 cell has to be empty rather than 0.
    EmployeeDaySheet(db()).Extract(rows, 1, CardBills, run);
    EXPECT_EQ(rows.value(1, QStringLiteral("decTodayMoney")).toDouble(), 60);
    EXPECT_TRUE(rows.value(1, QStringLiteral("fTotalMoney_301")).isNull());
}

// Goes through the switch combinations for a single day, 03-02. The fixed figures must stay the
// same in each case, and only the category columns behind them may change.
TEST_F(TurnoverTest, TheSummaryFillsEveryShownRowAndEveryCategoryColumn)
{
    groupCategories();
    EmployeeTurnoverSheet sheet(db(), *m_commission);
    PickList service, product;
    m_dao->GetItemCategoryList(service, 3, false);
    m_dao->GetItemCategoryList(product, 4, false);
    const std::vector<CategoryLink> links = StatisticsCategories(db()).CategoryList();
    const SheetPeriod day = EmployeeTurnoverSheet::DayPeriod(kDay);
    EXPECT_EQ(day.text, QStringLiteral("2026-03-02 日"));
    // These cells say who the employee is and are no figures, so they are left out of the
    // comparison.
    const QStringList skip{QStringLiteral("intEmployeeID"), QStringLiteral("intJobID"), QStringLiteral("vhrJob"),
                           QStringLiteral("vhrEmployeeName"), QStringLiteral("vhrEmployeeMobileCode"),
                           QStringLiteral("vhrEmployeeCode")};
    struct Case
    {
        CategorySwitches s;
        QStringList employee1;
    };
    // Unlike the employee days, the summary counts both shares of B1's line: 100 + 20 + 60 = 180.
    // That total splits two ways, 120 service + 60 product and 80 walk-in + 100 designated. The
    // guest price is 180 / 2 = 90.
    const QStringList fixed1{"intTodayPers=2", "decGuestPrice=90", "decTodayMoney_SItem=120", "decTodayMoney_PItem=60",
                             "decTodayMoney_NSpecify=80", "decTodayMoney_Specify=100", "decTodayMoney=180",
                             "decGainMoney=18", "intClientCount_M=1", "intClientCount=2", "intSpecifyClientCount_W=1",
                             "intSpecifyClientCount=1", "intCardCount=1", "decSufficientMoney2=300",
                             "decSufficientMoney=500", "decCardTurnoverMoney=800", "decCardGainMoney=55"};
    // No 302 figure appears in any case, because the only 302 sale of employee 1 is B3 on 03-03,
    // outside this day. When split, the 120 of kind 301 becomes 20 walk-in and 100 designated,
    // while its commission of 12 stays in one cell.
    const QList<Case> cases{
        {{true, false, false},
         fixed1 + QStringList{"nClientCount_401=1", "fTotalMoney_401=60", "fGainMoney_401=6", "nClientCount_301=1",
                              "fTotalMoney_301=120", "fGainMoney_301=12", "fCategoryMoney_1001=120",
                              "fCategoryGainMoney_1001=12"}},
        // Split by designation: B1's line has a designated and a walk-in share.
        {{true, true, false},
         fixed1 + QStringList{"nClientCount_401=1", "fTotalMoney_401=60", "fGainMoney_401=6", "nClientCount_301=1",
                              "nClientCount_S_301=1", "fTotalMoney_301=20", "fTotalMoney_S_301=100",
                              "fGainMoney_301=12", "fCategoryMoney_1001=120", "fCategoryGainMoney_1001=12"}},
        {{true, false, true},
         fixed1 + QStringList{"nCategoryClientCount_1002=1", "fCategoryMoney_1002=60", "fCategoryGainMoney_1002=6",
                              "nCategoryClientCount_1001=1", "fCategoryMoney_1001=120", "fCategoryGainMoney_1001=12"}},
        // The categories off: the plain kinds' columns are filled, not left empty.
        {{false, false, false},
         fixed1 + QStringList{"nClientCount_301=1", "fTotalMoney_301=120", "fGainMoney_301=12", "nClientCount_401=1",
                              "fTotalMoney_401=60", "fGainMoney_401=6"}},
    };
    for (const Case &c : cases) {
        const RunColumns run = BuildCategoryColumns(CategorySheet::EmployeeSummary, links, service, product, c.s);
        // Listed anew for each case, because the columns of the rows depend on the switches.
        SheetRows rows = sheet.ListEmployees(run);
        ASSERT_EQ(rows.size(), 2);
        // The braces hold row numbers, not employee ids. The null pointer at the end means no
        // turnover commission is worked out.
        sheet.Extract(rows, {0, 1}, day, AllBills, run, c.s, nullptr);
        EXPECT_EQ(filled(rows, 0, skip), c.employee1) << c.s.categories << c.s.splitDesignation << c.s.onlyTotal;
        EXPECT_EQ(rows.value(1, QStringLiteral("decTodayMoney")).toDouble(), 200);
    }
    // Only the rows asked for are filled.
    const RunColumns run = BuildCategoryColumns(CategorySheet::EmployeeSummary, links, service, product, {});
    SheetRows rows = sheet.ListEmployees(run);
    sheet.Extract(rows, {1}, day, AllBills, run, {}, nullptr);
    EXPECT_TRUE(rows.value(0, QStringLiteral("decTodayMoney")).isNull());
    EXPECT_EQ(rows.value(1, QStringLiteral("vhrEmployeeName")).toString(), QStringLiteral("小李"));
}

// A month's period starts on the chosen first day and ends on that day of the next month.
TEST_F(TurnoverTest, TheSummaryPeriodsFollowTheFirstDayOfTheMonth)
{
    struct Case
    {
        QString month;
        int firstDay;
        QDate start, end;
        QString text;
    };
    // A first day the month lacks is moved to its last day, for start and end separately: with 31,
    // February 2024 runs from the 29th to 31 March, not to 29 March. January 2026 ends on 28
    // February, where February would start, so neighbouring months meet without a gap. The first
    // day is named in the text only when it isn't 1.
    const QList<Case> cases{
        {QStringLiteral("2026-03"), 1, QDate(2026, 3, 1), QDate(2026, 4, 1), QStringLiteral("2026-03 月")},
        {QStringLiteral("2024-02"), 31, QDate(2024, 2, 29), QDate(2024, 3, 31), QStringLiteral("2024-02 月(31日为月首日)")},
        {QStringLiteral("2026-01"), 31, QDate(2026, 1, 31), QDate(2026, 2, 28), QStringLiteral("2026-01 月(31日为月首日)")},
        {QStringLiteral("2026-05"), 5, QDate(2026, 5, 5), QDate(2026, 6, 5), QStringLiteral("2026-05 月(05日为月首日)")},
    };
    for (const Case &c : cases) {
        const SheetPeriod p = EmployeeTurnoverSheet::MonthPeriod(c.month, c.firstDay);
        EXPECT_EQ(p.start.date(), c.start) << c.month.toStdString();
        EXPECT_EQ(p.end.date(), c.end) << c.month.toStdString();
        EXPECT_EQ(p.text, c.text);
    }
    // Equal dates give one whole day. The period ends at the midnight after the last day, and the
    // text shows that following date.
    const SheetPeriod same = EmployeeTurnoverSheet::RangePeriod(kDay, kDay);
    EXPECT_EQ(same.end, QDateTime(kDay.addDays(1), QTime(0, 0)));
    EXPECT_EQ(same.text, QStringLiteral("2026-03-02 ~ 2026-03-03"));
    try {
        EmployeeTurnoverSheet::RangePeriod(kDay, kDay.addDays(-1));
        // FAIL is reached only when nothing was thrown. An exception of another type isn't caught
        // here and fails the test as well.
        FAIL() << "an end before the start was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("统计日期段的结束日期不能小于开始日期"));
    }
}

// The end date given to Query is part of the range: B3 of 03-03 is counted although 03-03 is the
// end.
TEST_F(TurnoverTest, TheSalesSummaryCountsEachBillOnItsFirstItem)
{
    EmployeeSaleSummary summary(db());
    EmployeeSaleSummary::Result r = summary.Query(1, kDay, kDay.addDays(1), true);
    QStringList rows;
    // The bill id is skipped, and each row is joined into one string so that a whole row is
    // compared at once.
    for (std::size_t i = 0; i < r.items.rows.size(); ++i)
        rows << filled(r.items, i, {QStringLiteral("intBillID")}).join(QLatin1Char(' '));
    // Card rows first; B1's two shares add their quantities; B5 (out of
    // statistics) counts here, B4 (voided) does not.
    EXPECT_EQ(rows, (QStringList{"intItemID=-1 vhrItemName=办卡 intBillCount=0 decAmount=1 decTurnoverMoney=300 decGainMoney=30",
                                 "intItemID=-2 vhrItemName=充值 intBillCount=0 decAmount=1 decTurnoverMoney=0 decGainMoney=25",
                                 "intItemID=1 vhrItemName=洗剪吹 intBillCount=2 decAmount=3 decTurnoverMoney=150 decGainMoney=15",
                                 "intItemID=2 vhrItemName=洗发水 intBillCount=1 decAmount=2 decTurnoverMoney=60 decGainMoney=6",
                                 "intItemID=3 vhrItemName=烫发 intBillCount=1 decAmount=1 decTurnoverMoney=150 decGainMoney=15"}));
    // The totals leave the card rows out of everything but the commission. Bills are 2 + 1 + 1 = 4
    // and quantities 3 + 2 + 1 = 6. Turnover is 300 + 60 = 360, without the 300 of 办卡. The bills'
    // commission is 15 + 6 + 15 = 36, and with 30 + 25 from the cards it makes 91.
    const EmployeeSaleSummary::Totals &t = r.totals;
    EXPECT_EQ(t.bills, 4);
    EXPECT_EQ(t.designatedBills, 1);
    EXPECT_EQ(t.walkInBills, 3);
    EXPECT_DOUBLE_EQ(t.serviceTurnover, 300);
    EXPECT_DOUBLE_EQ(t.productTurnover, 60);
    EXPECT_DOUBLE_EQ(t.turnover, 360);
    EXPECT_DOUBLE_EQ(t.designatedTurnover, 100);
    EXPECT_DOUBLE_EQ(t.walkInTurnover, 260);
    EXPECT_DOUBLE_EQ(t.billGain, 36);
    EXPECT_DOUBLE_EQ(t.gain, 91);
    EXPECT_DOUBLE_EQ(t.amount, 6);
    // Without the card rows the commission is the bills' alone.
    r = summary.Query(1, kDay, kDay.addDays(1), false);
    EXPECT_EQ(r.items.size(), 3);
    EXPECT_DOUBLE_EQ(r.totals.gain, 36);
    // Empty rather than 0 when the card rows weren't asked for.
    EXPECT_TRUE(r.totals.cardIssueGain.isNull());
    // A start after the end: nothing.
    r = summary.Query(1, kDay.addDays(1), kDay, true);
    // Reversed dates give an empty result here, where EmployeeTurnoverSheet::RangePeriod throws.
    EXPECT_EQ(r.items.size(), 0);
    EXPECT_EQ(r.totals.bills, 0);
}

TEST_F(TurnoverTest, TheMonthPageAddsTheTurnoverCommissionOfTheBands)
{
    // Employee 1: 10 % of the whole turnover.
    db().exec(QStringLiteral("insert into GainTurnoverByArea(intEmployeeID,decBeginTurnover,decEndTurnover,intGainType,"
                             "decGainValue,intGainType_A,intItemKind,intTurnoverCate,intBillKind) values(1,0,100000,19,10,0,0,0,1)"));
    // The band was written straight to the table, so loading has to come after the insert for the
    // commission to know it.
    m_dao->LoadTurnoverGainSections();
    EmployeeTurnoverSheet sheet(db(), *m_commission);
    SheetRows rows = sheet.ListEmployees({});
    TurnoverGainSwitches gain;
    // Passing the switches by pointer is what turns the turnover commission on; the day's call
    // below passes null instead.
    sheet.Extract(rows, {0, 1}, EmployeeTurnoverSheet::MonthPeriod(QStringLiteral("2026-03"), 1), AllBills, {}, {}, &gain);
    // March: 100 + 20 + 60 (B1, B2) and 150 (B3).
    EXPECT_EQ(rows.value(0, QStringLiteral("decTodayMoney")).toDouble(), 330);
    // 10 % of 330 is 33, compared with a tolerance because the percentage is worked out in
    // floating point.
    EXPECT_NEAR(rows.value(0, QStringLiteral("decTurnoverGainMoney")).toDouble(), 33, 1e-9);
    // Employee 2 has no band, so the cell stays empty instead of showing 0.
    EXPECT_TRUE(rows.value(1, QStringLiteral("decTurnoverGainMoney")).isNull());
    // By day there is no turnover commission.
    rows = sheet.ListEmployees({});
    // The rows were listed again first, otherwise the 33 of the month could still be standing in
    // the cell checked next.
    sheet.Extract(rows, {0}, EmployeeTurnoverSheet::DayPeriod(kDay), AllBills, {}, {}, nullptr);
    EXPECT_TRUE(rows.value(0, QStringLiteral("decTurnoverGainMoney")).isNull());
}
