// The combined and the per-item turnover summaries over day rows the real
// back-calculation makes from a few settled bills; every expected figure is
// worked out by hand from the bills below.
#include "tests/data_access/RecordingUploadQueue.h"
#include "DaoFixture.h"
#include "tests/reports/BackCalcFixture.h"
#include "tests/testmain/FakeRunContext.h"
#include "tests/testmain/FormDriving.h"

#include "commission/CommissionStores.h"
#include "commission/IEmployeeTurnoverRebuild.h"
#include "commission/sheets/Tfm_EmployeeClassifyTurnoverTotal.h"
#include "commission/sheets/Tfm_EmployeeItemTurnoverTotal.h"
#include "core/gui/MessageService.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/widgets/SheetGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

constexpr int kJob = 9007;

// The bills (kDay = 2026-03-02; employees 1 and 2 of job J7, 3 of J7 but
// deleted, 4 of J8; nobody has job J9):
//   B1 kDay   woman, walk-in: 洗剪吹 x2 100 -> 80, employee 1 designated, turnover 80, commission 8
//   B2 kDay   man, card:      洗剪吹 x1 50, employee 1 not designated, 50, 5
//                             洗发水 x3 60, employee 2 not designated, 60, 6
//   B3 kDay+1 woman, walk-in: 洗剪吹 x1 40, employee 2 designated, 40, 4
//   B4 kDay   voided:         洗剪吹 x5 500, employee 1 designated, 500, 50 (counts nowhere)
//   B5 kDay   woman, walk-in: 洗剪吹 x1 30, employee 3 not designated, 30, 3
//   B6 kDay   woman, walk-in: 洗剪吹 x1 20, employee 4 designated, 20, 2 (another job)
class TurnoverSummaryTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        BackCalcTest::SetUp();
        db().exec(QStringLiteral("insert into BaseData(intID,intParentID,vhrCode,vhrName,bitIsStoped) values"
                                 "(9007,2,'J7','发型师',0),(9008,2,'J8','助理',0),(9009,2,'J9','学徒',0)"));
        db().exec(QStringLiteral("update Employee set intJobID=9007"));
        db().exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel,intStatus,intJobID) values"
                                 "(3,'03','小张',1,1,9007),(4,'04','小赵',0,1,9008)"));
        const QDate next = kDay.addDays(1);
        int b = bill(kDay, 1, 1);
        share(b, line(b, 1, 2, 100, 80), 1, true, 80, 8);
        b = bill(kDay, 2, 3, 5);
        share(b, line(b, 1, 1, 50, 50), 1, false, 50, 5);
        share(b, line(b, 2, 3, 60, 60), 2, false, 60, 6);
        b = bill(next, 1, 2);
        share(b, line(b, 1, 1, 40, 40), 2, true, 40, 4);
        b = bill(kDay, 1, 1, 0, 1);
        share(b, line(b, 1, 5, 500, 500), 1, true, 500, 50);
        b = bill(kDay, 1, 1);
        share(b, line(b, 1, 1, 30, 30), 3, false, 30, 3);
        b = bill(kDay, 1, 1);
        share(b, line(b, 1, 1, 20, 20), 4, true, 20, 2);
        Tdm_BackCalc &calc = backCalc();
        const QDateTime start(kDay, QTime(0, 0)), end(kDay.addDays(2), QTime(0, 0));
        calc.CalcEmployeeTurnoverTotal(nullptr, start, end);
        calc.CalcEmployeeItemTurnover(nullptr, start, end);
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_uploads);
        m_stores = std::make_unique<CommissionStores>(db(), *m_dao);
    }
    void TearDown() override
    {
        m_stores.reset();
        m_dao.reset();
        BackCalcTest::TearDown();
    }

    CommissionSheetServices services()
    {
        CommissionSheetServices s;
        s.stores = m_stores.get();
        s.dao = m_dao.get();
        m_clock.now = QDateTime(kDay, QTime(18, 0));
        s.context = &m_clock;
        s.turnoverRebuild = &m_rebuild;
        return s;
    }
    EmployeeTurnoverTotals::Period twoDays() const { return {false, kDay, kDay.addDays(1)}; }

    struct Rebuild : IEmployeeTurnoverRebuild
    {
        explicit Rebuild(TurnoverSummaryTest *test) : t(test) {}
        TurnoverSummaryTest *t;
        void RebuildEmployeeTurnoverTotal(const QDateTime &start, const QDateTime &end) override
        {
            t->m_backCalc->CalcEmployeeTurnoverTotal(nullptr, start, end);
        }
    };

    FakeCommon m_common;
    FakeRunContext m_clock;
    test::RecordingUploadQueue m_uploads;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<CommissionStores> m_stores;
    Rebuild m_rebuild{this};
};

// The twin figures of one employee's row as "field=value" texts, zero and
// null left out.
QStringList figures(const SheetRows &rows, const QString &code)
{
    QStringList out;
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        if (rows.value(r, QStringLiteral("vhrCode")).toString() != code)
            continue;
        for (const QString &f : rows.fields)
            if (f.startsWith(QLatin1Char('_')) && rows.value(r, f).toDouble() != 0)
                out << f + QLatin1Char('=') + QString::number(rows.value(r, f).toDouble());
    }
    return out;
}

} // namespace

TEST_F(TurnoverSummaryTest, TheCombinedFiguresFoldAsTheSwitchesSay)
{
    struct Case
    {
        EmployeeTurnoverTotals::Switches s;
        QString code;
        QStringList expected;
    };
    const QList<Case> cases{
        // Everything folded: employee 1 took part in 2 bills (B1, B2) with 2 guests, 80 + 50 service.
        {{false, false, false}, QStringLiteral("01"),
         {QStringLiteral("_NSpecifyCount_F=2"), QStringLiteral("_NSpecifyTurnover_F=130"),
          QStringLiteral("_SItemTurnover=130"), QStringLiteral("_ItemGainMoney_SItem=13"),
          QStringLiteral("_SaleBillCount_F=2")}},
        // Employee 2 over both days: B2 (product 60) and B3 (service 40).
        {{false, false, false}, QStringLiteral("02"),
         {QStringLiteral("_NSpecifyCount_F=2"), QStringLiteral("_SItemTurnover=40"), QStringLiteral("_PItemTurnover=60"),
          QStringLiteral("_NSpecifyTurnover_F=100"), QStringLiteral("_ItemGainMoney_SItem=4"),
          QStringLiteral("_ItemGainMoney_PItem=6"), QStringLiteral("_SaleBillCount_F=2")}},
        // Card only: the walk-in bill B1 and the card bill B2 side by side.
        {{true, false, false}, QStringLiteral("01"),
         {QStringLiteral("_NSpecifyCount_F=1"), QStringLiteral("_NSpecifyCount_F_2=1"),
          QStringLiteral("_NSpecifyTurnover_F=80"), QStringLiteral("_NSpecifyTurnover_F_2=50"),
          QStringLiteral("_SItemTurnover=80"), QStringLiteral("_SItemTurnover_2=50"),
          QStringLiteral("_ItemGainMoney_SItem=8"), QStringLiteral("_ItemGainMoney_SItem_2=5"),
          QStringLiteral("_SaleBillCount_F=1"), QStringLiteral("_SaleBillCount_F_2=1")}},
        // Everything apart: B1 a designated woman walking in, B2 a walk-in man by card.
        {{true, true, true}, QStringLiteral("01"),
         {QStringLiteral("_SpecifyCount_F=1"), QStringLiteral("_NSpecifyCount_M_2=1"),
          QStringLiteral("_SItemTurnover=80"), QStringLiteral("_SItemTurnover_2=50"),
          QStringLiteral("_SpecifyTurnover_F=80"), QStringLiteral("_NSpecifyTurnover_M_2=50"),
          QStringLiteral("_ItemGainMoney_SItem=8"), QStringLiteral("_ItemGainMoney_SItem_2=5"),
          QStringLiteral("_SaleBillCount_F=1"), QStringLiteral("_SaleBillCount_M_2=1")}},
        // Sex folded only: the card man's figures join the women's of the card block.
        {{true, true, false}, QStringLiteral("01"),
         {QStringLiteral("_SpecifyCount_F=1"), QStringLiteral("_NSpecifyCount_F_2=1"),
          QStringLiteral("_SItemTurnover=80"), QStringLiteral("_SItemTurnover_2=50"),
          QStringLiteral("_SpecifyTurnover_F=80"), QStringLiteral("_NSpecifyTurnover_F_2=50"),
          QStringLiteral("_ItemGainMoney_SItem=8"), QStringLiteral("_ItemGainMoney_SItem_2=5"),
          QStringLiteral("_SaleBillCount_F=1"), QStringLiteral("_SaleBillCount_F_2=1")}},
    };
    for (const Case &c : cases) {
        SheetRows rows = m_stores->FetchCombinedTurnover(twoDays(), kJob);
        EmployeeTurnoverTotals::Fold(rows, c.s);
        QStringList got = figures(rows, c.code), want = c.expected;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << EmployeeTurnoverTotals::SwitchesParam(c.s).toStdString() << " " << c.code.toStdString();
    }
}

TEST_F(TurnoverSummaryTest, TheCombinedSummaryTakesTheJobAndExactlyThePeriod)
{
    const auto codes = [](const SheetRows &rows) {
        QStringList out;
        for (std::size_t r = 0; r < rows.rows.size(); ++r)
            out << rows.value(r, QStringLiteral("vhrCode")).toString();
        return out;
    };
    // Job 7 has day rows of 1, 2 and the deleted 3; 4 is of job 8.
    EXPECT_EQ(codes(m_stores->FetchCombinedTurnover(twoDays(), kJob)),
              (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(codes(m_stores->FetchCombinedTurnover(twoDays(), 0)).size(), 4);
    // The second day alone: only employee 2 worked (B3); its end day is included.
    const SheetRows second = m_stores->FetchCombinedTurnover({false, kDay.addDays(1), kDay.addDays(1)}, 0);
    EXPECT_EQ(codes(second), QStringList{QStringLiteral("02")});
    EXPECT_EQ(second.value(0, QStringLiteral("decSpecifyTurnover_F")).toDouble(), 40);
    // All time sums every day row: employee 2's 100.
    SheetRows all = m_stores->FetchCombinedTurnover({true, {}, {}}, kJob);
    EmployeeTurnoverTotals::Fold(all, {});
    EXPECT_EQ(all.value(1, QStringLiteral("_NSpecifyTurnover_F")).toDouble(), 100);
    // A counted figure stays a whole number.
    EXPECT_EQ(all.value(1, QStringLiteral("_SaleBillCount_F")).typeId(), QMetaType::LongLong);
}

TEST_F(TurnoverSummaryTest, TheCombinedTitlesAndColumnsFollowTheSwitches)
{
    using S = EmployeeTurnoverTotals::Switches;
    struct Case
    {
        S s;
        QString twin;
        QString title; // empty: hidden
    };
    const QList<Case> cases{
        {S{false, false, false}, QStringLiteral("_NSpecifyCount_F"), QStringLiteral("前台销售业绩|客数")},
        {S{false, false, false}, QStringLiteral("_NSpecifyTurnover_F"), QStringLiteral("前台销售业绩|业绩额")},
        {S{false, false, false}, QStringLiteral("_SaleBillCount_F"), QStringLiteral("前台销售业绩|账单数")},
        {S{false, false, false}, QStringLiteral("_ItemGainMoney_PItem"), QStringLiteral("前台销售业绩|项目提成金额|产品")},
        {S{false, false, false}, QStringLiteral("_SpecifyCount_F"), QString()},
        {S{false, false, false}, QStringLiteral("_SaleBillCount_F_2"), QString()},
        {S{false, false, false}, QStringLiteral("_SaleBillCount_M"), QString()},
        {S{true, true, true}, QStringLiteral("_SpecifyTurnover_M_2"), QStringLiteral("前台销售业绩|划卡|点客|业绩额|男客")},
        {S{true, true, true}, QStringLiteral("_NSpecifyCount_F"), QStringLiteral("前台销售业绩|散客|生客|客数|女客")},
        {S{true, false, true}, QStringLiteral("_NSpecifyTurnover_M"), QStringLiteral("前台销售业绩|散客|业绩额|男客")},
        {S{true, true, false}, QStringLiteral("_SpecifyCount_F_2"), QStringLiteral("前台销售业绩|划卡|点客|客数")},
        {S{false, true, true}, QStringLiteral("_SpecifyCount_M"), QStringLiteral("前台销售业绩|点客|客数|男客")},
        {S{false, true, true}, QStringLiteral("_SpecifyCount_M_2"), QString()},
        {S{true, false, false}, QStringLiteral("_SItemTurnover_2"), QStringLiteral("前台销售业绩|划卡|项目业绩|服务")},
        {S{false, false, true}, QStringLiteral("_SaleBillCount_M"), QStringLiteral("前台销售业绩|账单数|男客")},
    };
    for (const Case &c : cases) {
        const bool shown = EmployeeTurnoverTotals::TwinShown(c.twin, c.s);
        EXPECT_EQ(shown, !c.title.isEmpty()) << c.twin.toStdString();
        if (shown)
            EXPECT_EQ(EmployeeTurnoverTotals::TwinTitle(c.twin, c.s), c.title) << c.twin.toStdString();
    }
    EXPECT_EQ(EmployeeTurnoverTotals::SwitchesParam(EmployeeTurnoverTotals::ParseSwitches(QStringLiteral("1;0;2"))),
              QStringLiteral("1;0;1"));
    EXPECT_EQ(EmployeeTurnoverTotals::SwitchesParam(EmployeeTurnoverTotals::ParseSwitches(QStringLiteral("x"))),
              QStringLiteral("0;0;0"));
}

TEST_F(TurnoverSummaryTest, TheCombinedWindowFetchesKeepsItsSwitchesAndRebuildsADay)
{
    MessageService::Script script;
    m_clock.params.insert(QStringLiteral("ECTurnoverTotal_Param"), QStringLiteral("1;0;0"));
    Tfm_EmployeeClassifyTurnoverTotal form(services());
    EXPECT_TRUE(form.CardSwitch()->isChecked());
    EXPECT_FALSE(form.DesignatedSwitch()->isChecked());
    form.JobBox()->setCurrentIndex(form.JobBox()->findData(9007));
    form.Fetch();
    ASSERT_TRUE(form.IsOpen());
    EXPECT_EQ(form.StatusText(), QStringLiteral("记录数：3")); // the day: employees 1, 2 (B2) and 3
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("_NSpecifyTurnover_F")), QStringLiteral("110")); // 80 + 30
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("_NSpecifyTurnover_F_2")), QStringLiteral("110")); // 50 + 60
    EXPECT_FALSE(form.FetchButton()->isEnabled());

    // A switch closes the result and is kept.
    form.SexSwitch()->setChecked(true);
    EXPECT_FALSE(form.IsOpen());
    EXPECT_EQ(m_clock.params.value(QStringLiteral("ECTurnoverTotal_Param")), QStringLiteral("1;0;1"));

    // A bill changed after the day rows were made shows once the day is rebuilt.
    db().exec(QStringLiteral("update Sale_EntryEmployee set decTurnoverMoney=90 where decTurnoverMoney=80"));
    script.answer(MessageService::Answer::Yes);
    form.Rebuild();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("综合业绩计算完成")));
    form.Fetch();
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("_NSpecifyTurnover_F")), QStringLiteral("120"));

    // Never over all time.
    script.clear();
    form.RangePanel()->Choose(DateRangePeriod::All);
    form.Rebuild();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("不能计算全部时间范围的数据，请指定一个具体日期段")});
}

// A bill of a customer without card, picked from the customer list (guest
// kind 4), counts with the walk-in bills; a serving row the cashier saved
// without a turnover (no turnover rule set) counts the whole line, as the
// day's figures count it, also after the period is rebuilt.
TEST_F(TurnoverSummaryTest, TheCombinedSummaryCountsCustomersWithoutCardAndLinesWithoutATurnoverRule)
{
    //   B7 kDay woman, without card (kind 4): 洗剪吹 x1 70, employee 1 not designated, no turnover saved
    //   B8 kDay man, walk-in:                 洗发水 x2 120 -> 96, employee 1 designated, no turnover saved
    int b = bill(kDay, 1, 4);
    int l = line(b, 1, 1, 70, 70);
    db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner) values(?,?,1,0)"),
              {b, l});
    b = bill(kDay, 2, 1);
    l = line(b, 2, 2, 120, 96);
    db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner) values(?,?,1,1)"),
              {b, l});
    MessageService::Script script;
    m_clock.params.insert(QStringLiteral("ECTurnoverTotal_Param"), QStringLiteral("1;1;1"));
    Tfm_EmployeeClassifyTurnoverTotal form(services());
    script.answer(MessageService::Answer::Yes);
    form.Rebuild();
    ASSERT_TRUE(script.texts().contains(QStringLiteral("综合业绩计算完成"))) << script.texts().join('|').toStdString();
    form.Fetch();
    ASSERT_TRUE(form.IsOpen());
    shot(form, "combined-summary-without-card");
    // Everything apart, employee 1: B1 (designated) and B7 among the women
    // walking in, B8 a designated man walking in, B2 a man paying by card.
    SheetRows rows = m_stores->FetchCombinedTurnover(twoDays(), kJob);
    EmployeeTurnoverTotals::Fold(rows, {true, true, true});
    QStringList got = figures(rows, QStringLiteral("01"));
    QStringList want{QStringLiteral("_SaleBillCount_F=2"), QStringLiteral("_SaleBillCount_M=1"),
                     QStringLiteral("_SaleBillCount_M_2=1"), QStringLiteral("_SpecifyCount_F=1"),
                     QStringLiteral("_NSpecifyCount_F=1"), QStringLiteral("_SpecifyCount_M=1"),
                     QStringLiteral("_NSpecifyCount_M_2=1"), QStringLiteral("_SpecifyTurnover_F=80"),
                     QStringLiteral("_NSpecifyTurnover_F=70"), QStringLiteral("_SpecifyTurnover_M=96"),
                     QStringLiteral("_NSpecifyTurnover_M_2=50"), QStringLiteral("_SItemTurnover=150"),
                     QStringLiteral("_PItemTurnover=96"), QStringLiteral("_SItemTurnover_2=50"),
                     QStringLiteral("_ItemGainMoney_SItem=8"), QStringLiteral("_ItemGainMoney_SItem_2=5")};
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
}

TEST_F(TurnoverSummaryTest, TheItemFiguresFollowTheOptions)
{
    EmployeeTurnoverTotals::ItemFilter f;
    f.period = twoDays();
    f.jobId = kJob;
    const EmployeeTurnoverTotals::ItemSheet sheet = m_stores->FetchItemTurnover(f);
    ASSERT_EQ(sheet.items.size(), 1);
    EXPECT_EQ(sheet.items.value(0, QStringLiteral("vhrName")).toString(), QStringLiteral("洗剪吹"));
    const EmployeeTurnoverTotals::ItemSums one = sheet.sums.value({1, 1});
    struct Case
    {
        EmployeeTurnoverTotals::ItemOptions o;
        QList<double> values;
    };
    // Employee 1 on 洗剪吹: B2 a walk-in man x1 for 50, B1 a designated woman x2 for 80; commission 5 + 8.
    const QList<Case> cases{
        {{false, true, true}, {1, 1, 50, 80, 13}},
        {{true, true, true}, {1, 0, 0, 1, 50, 80, 13}},
        {{true, true, false}, {1, 0, 0, 2, 50, 80, 13}},
        {{true, false, true}, {1, 1, 130, 13}},
        {{false, false, false}, {3, 130, 13}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmployeeTurnoverTotals::ItemValues(one, c.o), c.values);
    // The deleted employee 3's rows are summed; he gets no columns.
    EXPECT_EQ(sheet.sums.value({3, 1}).bills[1], 1);
    EXPECT_EQ(m_stores->TurnoverTotals().JobEmployees(kJob).size(), 2);
}

TEST_F(TurnoverSummaryTest, TheItemSheetMakesColumnsPerEmployeeOfTheJob)
{
    MessageService::Script script;
    Tfm_EmployeeItemTurnoverTotal form(services());
    form.JobBox()->setCurrentIndex(form.JobBox()->findData(9007));
    form.RangePanel()->Choose(DateRangePeriod::All);
    form.Build();
    ASSERT_TRUE(form.IsOpen());
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数量: 1"));
    SheetGrid *g = form.Grid();
    EXPECT_EQ(g->CellText(0, QStringLiteral("C_1")), QStringLiteral("1"));
    EXPECT_EQ(g->CellText(0, QStringLiteral("C_S_2")), QStringLiteral("1"));
    EXPECT_EQ(g->CellText(0, QStringLiteral("T_S_1")), QStringLiteral("80"));
    EXPECT_EQ(g->CellText(0, QStringLiteral("decGainMoney_2")), QStringLiteral("4"));
    EXPECT_EQ(g->ColumnOf(QStringLiteral("C_3")), -1);
    EXPECT_EQ(g->ColumnTitle(g->ColumnOf(QStringLiteral("T_S_1"))), QStringLiteral("小王\n业绩\n点客"));

    // An option clears the sheet; building again shows quantities (B1's x2).
    form.CountItems()->setChecked(true);
    EXPECT_FALSE(form.IsOpen());
    EXPECT_EQ(g->columnCount(), 3);
    form.Build();
    EXPECT_EQ(g->CellText(0, QStringLiteral("C_S_1")), QStringLiteral("2"));

    // Products: 洗发水 only, employee 1 never sold it and stays empty.
    form.KindTabs()->setCurrentIndex(1);
    form.Build();
    ASSERT_EQ(g->DataRowCount(), 1);
    EXPECT_EQ(g->CellText(0, QStringLiteral("vhrName")), QStringLiteral("洗发水"));
    EXPECT_EQ(g->CellText(0, QStringLiteral("T_1")), QString());
    EXPECT_EQ(g->CellText(0, QStringLiteral("T_2")), QStringLiteral("60"));
    EXPECT_EQ(g->FooterText(QStringLiteral("decGainMoney_2")), QStringLiteral("6"));

    // The day after alone: only B3.
    form.KindTabs()->setCurrentIndex(0);
    form.RangePanel()->RefDate()->setDate(kDay.addDays(1));
    form.RangePanel()->Choose(DateRangePeriod::Day);
    form.Build();
    EXPECT_EQ(g->CellText(0, QStringLiteral("T_S_2")), QStringLiteral("40"));
    EXPECT_EQ(g->CellText(0, QStringLiteral("T_S_1")), QString());

    // A job without employees: the fixed columns only.
    form.JobBox()->setCurrentIndex(form.JobBox()->findData(9009));
    form.RangePanel()->Choose(DateRangePeriod::All);
    form.Build();
    EXPECT_EQ(g->columnCount(), 3);
    EXPECT_TRUE(script.texts().isEmpty());

    if (const QByteArray dir = qgetenv("QUELLIX_SHOT_DIR"); !dir.isEmpty()) {
        form.JobBox()->setCurrentIndex(form.JobBox()->findData(9007));
        form.Build();
        form.show();
        form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/517.png"));
    }
}

// Every row of the item sheet shows its own figures under each employee's
// columns: an employee with two items has both, and two employees selling
// different products keep their figures apart.
TEST_F(TurnoverSummaryTest, EveryItemRowShowsEachEmployeesOwnFigures)
{
    db().exec(QStringLiteral("insert into ProductItem(intID,intDataType,vhrCode,vhrName) values(3,0,'S3','烫发'),(4,1,'P4','定型啫喱')"));
    // B7 kDay: 烫发 x1 200 by employee 1 (walk-in, commission 20) and x1 120 by employee 2 designated (12);
    // 定型啫喱 x2 650 by employee 1 (5).
    const int b = bill(kDay, 1, 1);
    share(b, line(b, 3, 1, 200, 200), 1, false, 200, 20);
    share(b, line(b, 3, 1, 120, 120), 2, true, 120, 12);
    db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,decDiscountTotal) "
                             "values(?,2,4,2,650,650)"),
              {b});
    share(b, int(db().lastInsertId()), 1, false, 650, 5);
    const QDateTime start(kDay, QTime(0, 0)), end(kDay.addDays(2), QTime(0, 0));
    m_backCalc->CalcEmployeeItemTurnover(nullptr, start, end);

    MessageService::Script script;
    Tfm_EmployeeItemTurnoverTotal form(services());
    form.JobBox()->setCurrentIndex(form.JobBox()->findData(9007));
    form.RangePanel()->Choose(DateRangePeriod::All);
    form.Build();
    SheetGrid *g = form.Grid();
    ASSERT_EQ(g->DataRowCount(), 2);
    const auto rowOf = [g](const QString &name) {
        for (int r = 0; r < g->DataRowCount(); ++r)
            if (g->CellText(r, QStringLiteral("vhrName")) == name)
                return r;
        return -1;
    };
    struct Case
    {
        const char *item;
        const char *field;
        QString shown;
    };
    const int washed = rowOf(QStringLiteral("洗剪吹")), permed = rowOf(QStringLiteral("烫发"));
    ASSERT_GE(washed, 0);
    ASSERT_GE(permed, 0);
    for (const Case &c : QList<Case>{{"洗剪吹", "T_1", QStringLiteral("50")},
                                     {"洗剪吹", "T_S_1", QStringLiteral("80")},
                                     {"洗剪吹", "T_S_2", QStringLiteral("40")},
                                     {"洗剪吹", "T_2", QString()},
                                     {"烫发", "C_1", QStringLiteral("1")},
                                     {"烫发", "T_1", QStringLiteral("200")},
                                     {"烫发", "decGainMoney_1", QStringLiteral("20")},
                                     {"烫发", "T_S_1", QString()},
                                     {"烫发", "T_S_2", QStringLiteral("120")},
                                     {"烫发", "decGainMoney_2", QStringLiteral("12")}}) {
        SCOPED_TRACE(std::string(c.item) + " " + c.field);
        EXPECT_EQ(g->CellText(rowOf(QString::fromUtf8(c.item)), QString::fromLatin1(c.field)), c.shown);
    }
    EXPECT_EQ(g->FooterText(QStringLiteral("T_1")), QStringLiteral("250"));
    EXPECT_EQ(g->FooterText(QStringLiteral("decGainMoney_1")), QStringLiteral("33"));
    EXPECT_EQ(g->FooterText(QStringLiteral("T_S_2")), QStringLiteral("160"));

    // Products: employee 1 sold the gel, employee 2 the shampoo; each stays under his own columns.
    form.KindTabs()->setCurrentIndex(1);
    form.Build();
    ASSERT_EQ(g->DataRowCount(), 2);
    const int gel = rowOf(QStringLiteral("定型啫喱")), shampoo = rowOf(QStringLiteral("洗发水"));
    ASSERT_GE(gel, 0);
    ASSERT_GE(shampoo, 0);
    EXPECT_EQ(g->CellText(gel, QStringLiteral("C_1")), QStringLiteral("1"));
    EXPECT_EQ(g->CellText(gel, QStringLiteral("T_1")), QStringLiteral("650"));
    EXPECT_EQ(g->CellText(gel, QStringLiteral("decGainMoney_1")), QStringLiteral("5"));
    EXPECT_EQ(g->CellText(gel, QStringLiteral("T_2")), QString());
    EXPECT_EQ(g->CellText(shampoo, QStringLiteral("T_2")), QStringLiteral("60"));
    EXPECT_EQ(g->CellText(shampoo, QStringLiteral("decGainMoney_2")), QStringLiteral("6"));
    EXPECT_EQ(g->CellText(shampoo, QStringLiteral("T_1")), QString());
    EXPECT_EQ(g->FooterText(QStringLiteral("T_2")), QStringLiteral("60"));
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(TurnoverSummaryTest, ScreenshotOfTheCombinedSummary)
{
    const QByteArray dir = qgetenv("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    m_clock.params.insert(QStringLiteral("ECTurnoverTotal_Param"), QStringLiteral("1;1;0"));
    Tfm_EmployeeClassifyTurnoverTotal form(services());
    form.RangePanel()->Choose(DateRangePeriod::All);
    form.Fetch();
    form.show();
    form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/215.png"));
}
