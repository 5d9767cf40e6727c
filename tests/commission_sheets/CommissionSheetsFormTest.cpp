/*
 * Drives the commission windows as a user would and reads back grids, footers, messages and stored
 * rows. The sheetServices() helper ties them to one set of fixture objects: real stores and
 * calculation over the month's database, a fixed clock, and the fixture itself as the review,
 * which notes the queued recalculations. Message boxes are handled by a script that must hold its
 * answer before the call that asks. The last test puts a counter around the calculation to show
 * that three readers take one line's commission from the same place.
 */
#include "MonthFixture.h"
#include "tests/testmain/FakeLineGainSettings.h"
#include "tests/testmain/FakeRunContext.h"

#include "commission/CommissionCalc.h"
#include "commission/CommissionStores.h"
#include "core/widgets/SheetGrid.h"
#include "commission/sheets/Tfm_EmployeeCardAndSaleGainDetails.h"
#include "commission/sheets/Tfm_EmployeeCardOperateGainDetails.h"
#include "commission/sheets/Tfm_EmployeeTurnoverGainCalcDetails.h"
#include "commission/sheets/Tfm_EmployeeTurnoverGainItemCalcDetails.h"
#include "commission/sheets/Tfm_ModifyCardOperateGainSetting.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"
#include "reports/turnover/TurnoverFigures.h"
#include "staff/TDM_Employee.h"
#include "staff/wages/EmployeeWageSheet.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

// Being the review itself lets the fixture see what the windows ask of it. The windows are locals
// of the test bodies and so are gone before the fixture is.
class CommissionSheetsFormTest : public MonthTest, public ICardGainReview
{
protected:
    // The review's neighbours: no right to modify nor sale switches, every
    // card of type 8, and the recalculations noted.
    bool MayModify() override { return false; }
    bool CanChangeTurnover() override { return false; }
    bool TurnoverFromOperate() override { return false; }
    bool HasDefault() override { return false; }
    int CardTypeOfCard(int) override { return 8; }
    // Calls are kept in order and with repeats, so a test can check the exact sequence.
    void QueueDayRecalc(int type, const QDate &day) override { queued << qMakePair(type, day); }

    // Stores and calculation are made at the first call and shared by later ones, so two windows
    // of a test work on the same objects. The result holds plain pointers into the fixture and
    // owns nothing. The wait dialog is not set here; a test that wants one adds it to its copy.
    CommissionSheetServices sheetServices()
    {
        CommissionSheetServices s;
        if (!m_stores)
            m_stores = std::make_unique<CommissionStores>(*m_db, *m_dao);
        s.stores = m_stores.get();
        if (!m_commission)
            m_commission = std::make_unique<CommissionCalc>(*m_dao, m_shop);
        s.commission = m_commission.get();
        s.dao = m_dao.get();
        s.common = &m_common;
        // The clock stands in the month that holds the data, so windows that open on the current
        // month start on January 2026.
        m_clock.now = QDateTime(QDate(2026, 1, 20), QTime(9, 0));
        s.context = &m_clock;
        s.review = this;
        s.calculator = &m_tenEach;
        return s;
    }
    QList<QPair<int, QDate>> queued;
    test::FakeRunContext m_clock;
    std::unique_ptr<CommissionStores> m_stores;
    // Declared ahead of the calculation that is built on it, and therefore destroyed after it.
    FakeLineGainSettings m_shop;
    std::unique_ptr<CommissionCalc> m_commission;
    // Ten of commission and performance on every row of a split.
    struct TenEach : IGainMoneyCalculator
    {
        QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) const override
        {
            // One entry for each gain rate, with parentheses for "count, value": three rates give
            // 10, 10, 10.
            return QList<double>(in.gainRates.size(), 10);
        }
        QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) const override { return CalcGainMoney(in); }
    } m_tenEach;
};

TEST_F(CommissionSheetsFormTest, TheMonthlyWindowCalculatesTheChosenEmployeeAndOpensTheLineDetails)
{
    Tfm_EmployeeTurnoverGainCalcDetails form(sheetServices(), {2, 0, 1}, {false, false, false, true});
    // The month comes from the fixed clock; on the real date this would fail in any other month.
    EXPECT_EQ(form.MonthBox()->currentText(), QStringLiteral("2026-01"));
    form.SetEmployee(ann);
    EXPECT_FALSE(form.DetailsButton()->isEnabled());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Calculate();
    ASSERT_TRUE(form.Calculated());
    shot(form, "Tfm_EmployeeTurnoverGainCalcDetails");
    // The footer adds up Ann's January: 600 + 200 + 500 of sales and 400 of the card issue.
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decTotalMoney")), QStringLiteral("1700"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decTurnoverGain")), QStringLiteral("136"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("intGuestCount")), QStringLiteral("4"));
    EXPECT_TRUE(form.Grid()->isColumnHidden(form.Grid()->ColumnOf(QStringLiteral("decTotalMoney_1"))));
    EXPECT_FALSE(form.CalcButton()->isEnabled());
    EXPECT_TRUE(form.DetailsButton()->isEnabled());
    std::size_t lines = 0;
    QString period;
    // The callback stands in for the details window: it only notes what it would be given. It
    // holds references to the two locals, which live as long as the calls below.
    form.OpenLineDetails = [&](const std::vector<TurnoverGainCalc::DetailLine> &d, const QString &, const QString &p) {
        lines = d.size();
        period = p;
    };
    form.ShowLineDetails();
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(period, QStringLiteral("2026-01 月"));
    // A change of mode drops the result; mode 1 has no line details.
    form.SetCalcMode(1);
    EXPECT_FALSE(form.Calculated());
    form.Calculate();
    // The same month gives 130 in mode 1 and 136 in mode 2, so a result left over from the earlier
    // mode would be noticed.
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decTurnoverGain")), QStringLiteral("130"));
    EXPECT_FALSE(form.DetailsButton()->isEnabled());
    EXPECT_EQ(form.CurrentChoice().calcMode, 1);
}

TEST_F(CommissionSheetsFormTest, TheLineDetailsFilterByKindDesignationAndDay)
{
    const auto result = TurnoverGainCalc(*m_dao).Calculate(ann, from(), to(),
                                                           TurnoverGainCalc::Options{2, 1, false, false, false, true});
    // The result is declared before the window and so outlives it, whether or not the window keeps
    // its own copy of the lines.
    Tfm_EmployeeTurnoverGainItemCalcDetails form(*m_dao, result.details, QStringLiteral("E"), QStringLiteral("2026-01 月"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "Tfm_EmployeeTurnoverGainItemCalcDetails");
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数: 4"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decGainTotal")), QStringLiteral("112"));
    form.Tabs()->setCurrentIndex(2);
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数: 1"));
    // A chosen category overrides the tab.
    form.Tabs()->setCurrentIndex(0);
    form.CategoryBox()->setCurrentIndex(form.CategoryBox()->findData(services));
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数: 3"));
    // Designation narrows the chosen category instead of replacing it: of its three lines one
    // remains. It is set back before the day is tried, so that each filter is seen on its own
    // within the category.
    form.SpecifyBox()->setCurrentIndex(2);
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数: 1"));
    form.SpecifyBox()->setCurrentIndex(0);
    form.DateBox()->setCurrentIndex(form.DateBox()->findText(QStringLiteral("2026-01-15")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("项目数: 1"));
    // The line of the 15th is the card operation, which has no bill and therefore shows no bill
    // code.
    EXPECT_TRUE(form.Grid()->CellText(0, QStringLiteral("vhrBillCode")).isEmpty());
}

TEST_F(CommissionSheetsFormTest, TheSummaryFetchesBehindTheRealWaitDialog)
{
    // Declared before the form that is given a pointer to it, so it is still there when the form
    // is destroyed.
    Tfm_DisposeWaitDlg wait;
    CommissionSheetServices s = sheetServices();
    s.wait = &wait;
    Tfm_EmployeeCardAndSaleGainDetails form(s);
    // The employee box is closed until a job is chosen, hence the order below: job first, then the
    // search for Ann among the entries. A search that finds nothing gives index -1 and would
    // select nobody.
    EXPECT_FALSE(form.EmployeeBox()->isEnabled());
    form.RangePanel()->Choose(DateRangePeriod::Month);
    // Matches the filter of the list tests, so the same four rows and 1700 are expected.
    form.OnlyWithMoney()->setChecked(false);
    form.JobBox()->setCurrentIndex(form.JobBox()->findData(stylists));
    form.EmployeeBox()->setCurrentIndex(form.EmployeeBox()->findData(ann));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Fetch();
    ASSERT_TRUE(form.IsOpen());
    shot(form, "Tfm_EmployeeCardAndSaleGainDetails");
    EXPECT_EQ(form.StatusText(), QStringLiteral("记录数: 4"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decBaseMoney")), QStringLiteral("1700"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("vhrBillCode")), QStringLiteral("合计"));
    EXPECT_FALSE(form.FetchButton()->isEnabled());
    // Choosing another scope closes the result, so rows of the old scope never stand beside the
    // new choice.
    form.ScopeBox()->setCurrentIndex(5);
    EXPECT_FALSE(form.IsOpen());
    EXPECT_EQ(form.StatusText(), QStringLiteral("记录数: 0"));
}

TEST_F(CommissionSheetsFormTest, MarkingARowInvalidBlanksItsTurnoverAndQueuesItsDay)
{
    Tfm_EmployeeCardOperateGainDetails form(sheetServices(), true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Fetch();
    shot(form, "Tfm_EmployeeCardOperateGainDetails");
    ASSERT_EQ(form.GainGrid()->DataRowCount(), 1);
    EXPECT_EQ(form.GainGrid()->FooterText(QStringLiteral("_Turnover")), QStringLiteral("400"));
    form.SetRowValid(0, false);
    EXPECT_EQ(form.GainGrid()->CellText(0, QStringLiteral("_Turnover")), QString());
    // Only the turnover is blanked; the row's commission stays in the footer total.
    EXPECT_EQ(form.GainGrid()->FooterText(QStringLiteral("decGainMoney")), QStringLiteral("20"));
    // One change queues the same day twice, under two types and in this order. The day is that of
    // the operation.
    EXPECT_EQ(queued, (QList<QPair<int, QDate>>{{1, QDate(2026, 1, 15)}, {12, QDate(2026, 1, 15)}}));
    // The mark is written at once; the window has no separate save for it.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select bitValid from Member_CardOperateGainDetails")).toInt(), 0);
}

// "发生时间" shows the row's time however it was kept: a business day alone
// (what a card operation hands its commission rows), with seconds, with
// milliseconds or with a "T".
TEST_F(CommissionSheetsFormTest, TheTimeOfACardCommissionRowShowsHoweverItWasKept)
{
    // The last case, a time without seconds, is one more form the column has to read. Seconds and
    // milliseconds are left off the display, and a bare day shows as midnight.
    const struct
    {
        const char *stored;
        const char *shown;
    } cases[] = {{"2026-01-15", "26-01-15 00:00"},
                 {"2026-01-15 09:30:00", "26-01-15 09:30"},
                 {"2026-01-15 09:30:00.250", "26-01-15 09:30"},
                 {"2026-01-15T09:30:00", "26-01-15 09:30"},
                 {"2026-01-15 09:30", "26-01-15 09:30"}};
    Tfm_EmployeeCardOperateGainDetails form(sheetServices(), true);
    for (const auto &c : cases) {
        m_db->exec(QStringLiteral("update Member_CardOperateGainDetails set dtmTime=?"), {QString::fromLatin1(c.stored)});
        // The one window is fetched again for each form, so a value kept from the round before
        // would be caught as well.
        form.Fetch();
        ASSERT_EQ(form.GainGrid()->DataRowCount(), 1) << c.stored;
        EXPECT_EQ(form.GainGrid()->CellText(0, QStringLiteral("dtmTime")), QString::fromLatin1(c.shown)) << c.stored;
    }
}

TEST_F(CommissionSheetsFormTest, ChangingTheSplitNeedsTheRightAndAnOperation)
{
    MessageService::Script script;
    Tfm_EmployeeCardOperateGainDetails form(sheetServices(), false);
    form.Fetch();
    form.ModifyGain();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前操作者没有修改员工提成的权限")});
    script.clear();
    Tfm_ModifyCardOperateGainSetting::Operation old;
    // An operation with nothing filled in is refused with a message, and Execute returns false
    // without a split being offered.
    EXPECT_FALSE(Tfm_ModifyCardOperateGainSetting::Execute(sheetServices(), old));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("员工提成设置是以前产生的，当时产生的数据不能用于本操作")});
}

TEST_F(CommissionSheetsFormTest, AReSplitReplacesTheRowsOfTheOperationInOneTransaction)
{
    // The month holds a single card row, Ann's, so its operation is the one re-split in the three
    // blocks below.
    const int operation = m_db->scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails")).toInt();
    Tfm_ModifyCardOperateGainSetting::Operation op{operation, QStringLiteral("C1"), at(15), 1, 5, QStringLiteral("金卡"),
                                                   400};
    MessageService::Script script;
    {
        // A failure while the new rows are written keeps the old ones.
        m_db->exec(QStringLiteral("create trigger refuse_bo before insert on Member_CardOperateGainDetails when "
                                  "new.intEmployeeID=%1 begin select raise(abort, 'refused'); end")
                       .arg(bo));
        Tfm_ModifyCardOperateGainSetting window(sheetServices(), op);
        // Ann's line is emptied and Bo goes into the next one, so the only row to be written is
        // the one the trigger refuses.
        window.Frame()->ChooseEmployee(0, std::nullopt);
        window.Frame()->ChooseEmployee(1, bo);
        // Save asks for confirmation, so the answer has to be waiting before the call.
        script.answer(MessageService::Answer::Yes);
        // The database error is passed on to the caller and not swallowed as a plain false.
        EXPECT_ANY_THROW(window.Save());
        EXPECT_EQ(count(QStringLiteral("Member_CardOperateGainDetails")), 1);
        EXPECT_EQ(m_db->scalar(QStringLiteral("select intEmployeeID from Member_CardOperateGainDetails")).toInt(), ann);
        // Has to go before the next block, which makes the same change and expects it to succeed.
        m_db->exec(QStringLiteral("drop trigger refuse_bo"));
    }
    {
        Tfm_ModifyCardOperateGainSetting window(sheetServices(), op);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        shot(window, "Tfm_ModifyCardOperateGainSetting");
        window.Frame()->ChooseEmployee(0, std::nullopt);
        window.Frame()->ChooseEmployee(1, bo);
        script.answer(MessageService::Answer::Yes);
        EXPECT_TRUE(window.Save());
        // One row, now Bo's: the old one was replaced and not joined by a second.
        EXPECT_EQ(count(QStringLiteral("Member_CardOperateGainDetails")), 1);
        EXPECT_EQ(m_db->scalar(QStringLiteral("select intEmployeeID from Member_CardOperateGainDetails")).toInt(), bo);
    }
    {
        // Saving with nobody chosen leaves the operation without commission.
        Tfm_ModifyCardOperateGainSetting window(sheetServices(), op);
        for (int row = 0; row < 3; ++row)
            window.Frame()->ChooseEmployee(row, std::nullopt);
        script.answer(MessageService::Answer::Yes);
        EXPECT_TRUE(window.Save());
        // The old row is removed although none takes its place, and Save still reports success.
        EXPECT_EQ(count(QStringLiteral("Member_CardOperateGainDetails")), 0);
    }
}

namespace {

// The program's calculator, counting what each of its users asks.
class CountingCalc : public ICommissionCalc
{
public:
    // Keeps a reference only, so the wrapped calculation must outlive this object.
    explicit CountingCalc(ICommissionCalc &real) : m_real(real) {}

    // Two of the methods share lineAsks; the month's calculation has separate counts for the
    // caller's connection and for a connection of its own, so a test can tell which way was taken.
    int lineAsks = 0, employeeAsks = 0, monthAsks = 0, workerAsks = 0;

    std::vector<SaleLineGains::Gain> LineGains(int modeId, const SaleLineGains::Line &line,
                                               const std::vector<SaleLineGains::Employee> &employees) override
    {
        ++lineAsks;
        return m_real.LineGains(modeId, line, employees);
    }
    std::vector<double> LineTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                           const std::vector<SaleLineGains::TurnoverEmployee> &employees) override
    {
        ++lineAsks;
        return m_real.LineTurnoverShares(modeId, line, employees);
    }
    TurnoverGainFigures EmployeeTurnoverGain(const TurnoverGainQuery &query) override
    {
        ++employeeAsks;
        return m_real.EmployeeTurnoverGain(query);
    }
    TurnoverGainCalc::Result MonthTurnoverGain(int employeeId, const QDateTime &start, const QDateTime &end,
                                               const TurnoverGainCalc::Options &options,
                                               const TurnoverGainCalc::Progress &progress) override
    {
        ++monthAsks;
        return m_real.MonthTurnoverGain(employeeId, start, end, options, progress);
    }
    TurnoverGainCalc::Result MonthTurnoverGainOnOwnConnection(IDaoCommon &common, int employeeId,
                                                              const QDateTime &start, const QDateTime &end,
                                                              const TurnoverGainCalc::Options &options,
                                                              const TurnoverGainCalc::Progress &progress) override
    {
        // A plain number is enough here, because the test reads it after Calculate has returned.
        ++workerAsks;
        return m_real.MonthTurnoverGainOnOwnConnection(common, employeeId, start, end, options, progress);
    }

private:
    ICommissionCalc &m_real;
};

} // namespace

// Bo's only line of the month is 300 of hair on bill 2, in the stylists'
// 5 % band: 15 of turnover commission, whichever window shows it.
TEST_F(CommissionSheetsFormTest, TheSheetTheTurnoverReportAndTheWageSheetShowTheCalculatorsFigureForOneLine)
{
    CommissionCalc real(*m_dao, m_shop);
    CountingCalc calc(real);

    CommissionSheetServices s = sheetServices();
    // Puts the counter in place of the shared calculation; the other services stay as they are.
    s.commission = &calc;
    Tfm_EmployeeTurnoverGainCalcDetails form(s, {2, 0, 1}, {false, false, false, true});
    form.SetEmployee(bo);
    form.Calculate();
    ASSERT_TRUE(form.Calculated());
    ASSERT_EQ(form.LastResult().details.size(), 1u);
    const double sheet = form.LastResult().details.front().GainTotal();

    EmployeeTurnoverSheet report(*m_db, calc);
    SheetRows rows = report.ListEmployees({});
    // The row count means "not found". The assertion after the loop then stops the test before a
    // missing Bo could lead to a read past the end.
    std::size_t boRow = rows.rows.size();
    for (std::size_t r = 0; r < rows.rows.size(); ++r)
        if (rows.value(r, rows.fields.front()).toInt() == bo)
            boRow = r;
    ASSERT_LT(boRow, rows.rows.size());
    TurnoverGainSwitches gain;
    gain.calcMode = 2;
    gain.cardTurnover = true;
    // Fills the chosen row in place, so the commission is read from the same rows afterwards.
    report.Extract(rows, {boRow}, SheetPeriod{from(), to(), QString()}, AllBills, {}, {}, &gain);
    const double reported = rows.value(boRow, QStringLiteral("decTurnoverGainMoney")).toDouble();

    TDM_Model_BasicData_SystemProfile profile(*m_db);
    TDM_Employee employee(*m_db, profile, *m_dao, TDM_Employee::Context{});
    // The same mode as the window and the report use; with another mode the figures could differ
    // for good reason.
    employee.SetTurnoverCalcMode(2);
    EmployeeWageSheet wages(*m_db, *m_dao, employee, calc);
    // The wage sheet fills the row at the given index, so one row with Bo's id is all it needs.
    QList<WageSheetRow> wageRows(1);
    wageRows[0].employeeId = bo;
    ASSERT_TRUE(wages.CalcEmployee(wageRows, {}, 0, from(), to(), EmployeeWageSheet::Switches{}));
    const double paid = wageRows[0].Value(QStringLiteral("decTurnoverGain"));

    EXPECT_DOUBLE_EQ(sheet, 15);
    EXPECT_DOUBLE_EQ(reported, 15);
    EXPECT_DOUBLE_EQ(paid, 15);
    // Each asked the one calculator, the sheet from its worker.
    EXPECT_EQ(calc.workerAsks, 1);
    EXPECT_EQ(calc.employeeAsks, 1);
    EXPECT_EQ(calc.monthAsks, 1);
    // No window works the figure out line by line: each went through one call for the employee or
    // the month.
    EXPECT_EQ(calc.lineAsks, 0);
}
