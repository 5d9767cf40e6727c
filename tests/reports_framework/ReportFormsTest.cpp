// The report windows driven offscreen: the condition dialog through its
// widgets, the viewer's layout and failure, the coded report's search, a
// report printed to PDF and read back, the report list and the menus.
#include "ReportsFixture.h"

#include "core/gui/MessageService.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/TDM_StoredReports.h"
#include "reports/framework/ui/TfReprotGridSet.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "reports/framework/ui/TfrmReport.h"
#include "reports/framework/ui/TfrmReportList.h"
#include "reports/framework/ui/TfrmReportListBase.h"
#include "reports/framework/ui/TfrmReportParam.h"
#include "reports/turnover/chart/TFram_DrawChart.h"
#include "tests/testmain/FormDriving.h"

#include <QAction>
#include <QChart>
#include <QLineSeries>
#include <QRadioButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace quellix;
using namespace quellix::test;

namespace {

// The fixture makes both report modules over the base's database and seeds one attendance record,
// so a test that adds nothing can count on exactly one row for 2026-03-10.
class ReportFormsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        // The modules are built from db() and m_system, which belong to the base, so the base is
        // set up before them.
        ReportsTest::SetUp();
        stored = std::make_unique<TDM_StoredReports>(db(), m_system);
        coded = std::make_unique<TDM_CodedReports>(db(), m_system, m_system);
        // The one record the stored report tests read back: 安娜, 迟到, money 10 with property -1,
        // which the viewer is expected to show as -10.00.
        insert(QStringLiteral("insert into CheckWorkLog (intEmployeeID, vhrEmployeeCode, vhrEmployeeName, intInOut, "
                              "vhrStatus, intProperty, decCWMoney, dtmFactTime, intAuditing) "
                              "values (1, '01', ?, 1, ?, -1, 10, '2026-03-10 09:10:00', 1)"),
               {u("安娜"), u("迟到")});
        // This employee is the entry that the condition dialog's third row offers at index 1.
        insert(QStringLiteral("insert into Employee (vhrCode, vhrName) values ('01', ?)"), {u("安娜")});
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the modules were given the base's database and
        // m_system, so they go before the base does.
        coded.reset();
        stored.reset();
        ReportsTest::TearDown();
    }
    // The report's statement with the conditions as prepared.
    ReportStatement prepared(int id)
    {
        ReportStatement st;
        // EXPECT and not ASSERT, since a gtest ASSERT cannot be used in a function that returns a
        // value. A failed bind is reported and the statement is still handed back.
        EXPECT_TRUE(TDM_StoredReports::Bind(stored->ReportSql(id), stored->LoadParams(id), st));
        return st;
    }

    // Held by pointer because they can be made only after the base's SetUp has run; each test gets
    // new ones.
    std::unique_ptr<TDM_StoredReports> stored;
    std::unique_ptr<TDM_CodedReports> coded;
};

// Drives the dialog by its real editors: column 0 of the grid holds a condition's caption and
// column 1 the widget that edits it.
TEST_F(ReportFormsTest, ConditionDialogThroughItsWidgets)
{
    TfrmReportParam dialog(*stored, 1, stored->ReportSql(1));
    dialog.LoadParams();
    dialog.show();
    // The rows are 开始日期, 结束日期 and 员工; the checks below address them as 0, 1 and 2, so a different
    // count ends the test here.
    ASSERT_EQ(dialog.grid->rowCount(), 3);
    EXPECT_EQ(dialog.grid->item(0, 0)->text(), u("开始日期"));
    auto *begin = qobject_cast<QDateEdit *>(dialog.grid->cellWidget(0, 1));
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->date(), QDate(2026, 3, 10));
    // The begin date is moved off the stored default so that it differs from the end date, and the
    // condition text below shows whether the two are mixed up.
    begin->setDate(QDate(2026, 3, 1));
    auto *employee = qobject_cast<QComboBox *>(dialog.grid->cellWidget(2, 1));
    ASSERT_NE(employee, nullptr);
    EXPECT_EQ(employee->count(), 2);
    employee->setCurrentIndex(1);
    // Each value is kept at once as next time's default.
    EXPECT_EQ(db().scalar(QStringLiteral("select FvValue from Report_InputParam where ID=3")).toString(), u("安娜"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Every condition is written as caption, full-width colon, value and two blanks, the last one
    // included, so the text ends in blanks.
    EXPECT_EQ(dialog.ConditionText(), u("开始日期：2026-03-01  结束日期：2026-03-10  员工：安娜  "));
    // Three conditions give four bound values, so the values do not pair one to one with the
    // dialog's rows.
    EXPECT_EQ(dialog.Statement().values.size(), 4);

    // An empty value keeps the dialog open, without a message.
    TfrmReportParam again(*stored, 1, stored->ReportSql(1));
    again.LoadParams();
    again.show();
    MessageService::Script script;
    // The first dialog has just stored 安娜 as this row's default, so the row is emptied by hand to
    // reach the empty case.
    again.SetValue(2, QString());
    QTest::mouseClick(again.btnOK, Qt::LeftButton);
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(ReportFormsTest, ViewerLaysOutTheStoredColumns)
{
    // The viewer gets its condition text ready made and shows it as given; prepared(1) supplies
    // the statement with the stored defaults already bound.
    TfrmReport viewer(*stored, m_system, u("员工考勤明细表"), 1, u("条件甲"), stored->ReportSql(1), prepared(1));
    viewer.ShowReport();
    SheetGrid *grid = viewer.Grid();
    ASSERT_EQ(grid->DataRowCount(), 1);
    // The count takes in the hidden column 8, so column numbers stay those of the stored layout
    // whether or not a column is shown.
    EXPECT_EQ(grid->columnCount(), 9);
    EXPECT_EQ(grid->ColumnTitle(1), u("员工姓名"));
    EXPECT_EQ(grid->CellText(0, 1), u("安娜"));
    EXPECT_EQ(grid->CellText(0, 6), QStringLiteral("-10.00"));
    EXPECT_TRUE(grid->isColumnHidden(8));
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 22);
    // The titles and the rows have fonts of their own: bold titles must not make the rows bold.
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    EXPECT_FALSE(grid->font().bold());
    EXPECT_EQ(viewer.lblCondition->text(), u("条件甲"));
    EXPECT_EQ(viewer.lblMaker->text(), u("制表：管理员"));
    EXPECT_EQ(viewer.lblMakeDate->text(), u("制表日期：2026-03-10 09:30:00"));
    // All the checks above read a viewer that has not been shown yet; ShowReport alone fills and
    // lays out the grid.
    viewer.show();
    shot(viewer, "stored_report_viewer");
}

TEST_F(ReportFormsTest, StyleLettersAndDefaultColumns)
{
    struct Case
    {
        const char *style;
        bool bold, underline;
    };
    // A capital B is expected to set nothing, while the small letters "bu" set both bold and
    // underline. "xi" stands for letters that touch neither of the two.
    for (const Case c : {Case{"B", false, false}, Case{"bu", true, true}, Case{"xi", false, false}}) {
        // The style is written to the table before the viewer is made, and each round makes a new
        // viewer, so no round sees the style of the one before.
        db().exec(QStringLiteral("update Report_List set FvRFontStyle=?, FiRowHeight=null where ID=3"), {u(c.style)});
        TfrmReport viewer(*stored, m_system, u("考勤状态统计表"), 3, QString(), stored->ReportSql(3), prepared(3));
        viewer.ShowReport();
        EXPECT_EQ(viewer.Grid()->font().bold(), c.bold) << c.style;
        EXPECT_EQ(viewer.Grid()->font().underline(), c.underline) << c.style;
        // No column rows: the result's own names; no row height: the default.
        EXPECT_EQ(viewer.Grid()->ColumnTitle(0), u("考勤状态"));
        EXPECT_EQ(viewer.Grid()->verticalHeader()->defaultSectionSize(), 22);
    }
}

TEST_F(ReportFormsTest, AFailingStatementShowsTheDatabaseTextAndLeavesTheGridEmpty)
{
    MessageService::Script script;
    // The statement goes in through Unbound and not through Bind as in prepared(), so the missing
    // table is met only when ShowReport runs it.
    TfrmReport viewer(*stored, m_system, u("坏"), 1, QString(), QString(),
                      TDM_StoredReports::Unbound(QStringLiteral("select * from NoSuchTable")));
    viewer.ShowReport();
    // ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().caption, u("提示"));
    EXPECT_TRUE(script.shown().first().text.contains(QStringLiteral("NoSuchTable")));
    // rowCount() also counts a footer row where there is one, which DataRowCount() leaves out, so
    // 0 means that not even totals are shown.
    EXPECT_EQ(viewer.Grid()->rowCount(), 0);
}

TEST_F(ReportFormsTest, CancelledConditionsLeaveTheShownResult)
{
    TfrmReport viewer(*stored, m_system, u("员工考勤明细表"), 1, u("条件甲"), stored->ReportSql(1), prepared(1));
    viewer.ShowReport();
    // The handler is set before the trigger, since the dialog is modal: trigger() comes back only
    // after the handler has closed it.
    onNextModal<TfrmReportParam>([](TfrmReportParam *d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
    viewer.actConditions->trigger();
    EXPECT_EQ(viewer.lblCondition->text(), u("条件甲"));
    EXPECT_EQ(viewer.Grid()->DataRowCount(), 1);
    // New dates find nothing that day.
    onNextModal<TfrmReportParam>([](TfrmReportParam *d) {
        // Both ends move to the 11th, a day after the only record, so the result must go from one
        // row to none. This shows that OK runs the query again, where Cancel did not.
        d->SetValue(0, QStringLiteral("2026-03-11"));
        d->SetValue(1, QStringLiteral("2026-03-11"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    viewer.actConditions->trigger();
    // Only the start is compared, as the other conditions follow in the same text.
    EXPECT_TRUE(viewer.lblCondition->text().startsWith(u("开始日期：2026-03-11")));
    EXPECT_EQ(viewer.Grid()->DataRowCount(), 0);
}

TEST_F(ReportFormsTest, RowHeightDialogThroughItsWidgets)
{
    TfrmReport viewer(*stored, m_system, u("员工考勤明细表"), 1, QString(), stored->ReportSql(1), prepared(1));
    viewer.ShowReport();
    onNextModal<TfReprotGridSet>([](TfReprotGridSet *d) {
        // The dialog opens on the height in use, 22, and OK takes 30 back to the viewer. If no
        // dialog came up, the height would stay 22 and the last check would fail.
        EXPECT_EQ(d->spnHeight->value(), 22);
        d->spnHeight->setValue(30);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    viewer.ChangeRowHeight();
    EXPECT_EQ(viewer.Grid()->verticalHeader()->defaultSectionSize(), 30);
}

TEST_F(ReportFormsTest, AReportPrintedToPdfReadsBack)
{
    TfrmReport viewer(*stored, m_system, u("员工考勤明细表"), 1, u("开始日期：2026-03-10"), stored->ReportSql(1), prepared(1));
    viewer.ShowReport();
    const QString pdf = m_dir.path() + QStringLiteral("/report.pdf");
    // ShowPreview is shared by the whole program, so it is kept here and put back after printing;
    // otherwise a later test would print into this test's file.
    const auto saved = GridPrint::ShowPreview;
    GridPrint::ShowPreview = [pdf](QWidget *, const std::function<void(QPrinter &)> &paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
    };
    viewer.PrintReport();
    GridPrint::ShowPreview = saved;
    EXPECT_EQ(viewer.PageLayout().margins(QPageLayout::Millimeter), QMarginsF(1, 1, 1, 1));
    QProcess p;
    // Needs pdftotext on the path; "-" sends the text to standard output. If the tool is missing,
    // the wait fails and the error string says so.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000)) << "pdftotext: " << p.errorString().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Texts from different parts of the page, from the title and the condition line to a column
    // title and the cells of the row; a failure names the one that is gone.
    for (const char *expected : {"员工考勤明细表", "开始日期：2026-03-10", "美丽店", "制表：管理员", "员工姓名", "安娜", "迟到",
                                 "-10.00"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u("修改原因")));
    // The page footer (pdftotext drops the blanks between these characters).
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(u("第1页共1页"))) << text.toStdString();
}

TEST_F(ReportFormsTest, CodedReportSearchesOnlyOnFind)
{
    insert(QStringLiteral("insert into CentConvertGift (vhrMemberCardNO, vhrMemberName, decAmount, decTotalCent, "
                          "dtmCreateTime) values ('8001', ?, 2, 200, '2026-03-10 08:00:00')"),
           {u("会员")});
    TfrmCodedReport form(*coded, m_system, CodedReport::CentConvertGiftEntry);
    form.show();
    EXPECT_EQ(form.lblTitle->text(), u("积分兑换礼品明细表"));
    // Opening the form must not search: the record inserted above falls on the form's default day
    // and would show up here if it did.
    EXPECT_EQ(form.Grid()->rowCount(), 0);
    EXPECT_EQ(form.dtBegin->date(), QDate(2026, 3, 10));
    // No chart: neither the command nor the button.
    EXPECT_FALSE(form.actDrawChart->isVisible());
    EXPECT_FALSE(form.tbDrawChart->isVisible());
    // The clock is moved after the form is made and before the click, so a make date of 11:00 can
    // come from the search alone.
    m_system.now = QDateTime(QDate(2026, 3, 10), QTime(11, 0, 0));
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    ASSERT_EQ(form.Grid()->DataRowCount(), 1);
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("vhrMemberCardNO")), u("合计"));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decTotalCent")), QStringLiteral("200.00"));
    EXPECT_EQ(form.lblCondition->text(), u(" 日期:从2026-03-10 到 2026-03-10"));
    // The make date is the search's.
    EXPECT_EQ(form.lblMakeDate->text(), u("制表日期：2026-03-10 11:00:00"));
    // Without dates, the card only.
    form.chkDate->setChecked(false);
    EXPECT_FALSE(form.dtBegin->isEnabled());
    // With the date box off, the date part drops out of the condition text and the card number is
    // the only part left, still with its leading blank.
    form.edtCardNo->setText(QStringLiteral("8001"));
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    EXPECT_EQ(form.lblCondition->text(), u(" 卡号:8001"));
    shot(form, "coded_report");
}

TEST_F(ReportFormsTest, TheBillSummaryShowsItsColumnsAndFooters)
{
    insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmFillDate, intBuyerSex, vhrBuyerName, "
                          "intIsAccount, intBackOut, decSaleTotal, decDiscountTotal, decPreferentialMoney) "
                          "values ('000123', '12', '2026-03-10 09:00:00', 1, ?, 1, 0, 128, 118, 10)"),
           {u("王芳")});
    // The payment names bill 1, so the bill inserted above has to be the first in Sale_Bill. 120
    // in cash against 118 to pay leaves the 2.00 of change that the footer shows.
    insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, decCashMoney) "
                          "values (1, 1, 1, 118, 120)"),
           {});
    TfrmCodedReport form(*coded, m_system, CodedReport::SaleBillTotal);
    form.resize(1024, 700);
    form.show();
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    ASSERT_EQ(form.Grid()->DataRowCount(), 1);
    EXPECT_EQ(form.Grid()->CellText(0, form.Grid()->ColumnOf(QStringLiteral("decSaleTotal"))), QStringLiteral("128.00"));
    EXPECT_EQ(form.Grid()->FooterText(u("现金找零")), u("￥2.00"));
    // The column is looked up by its name without a break, while its title carries a line break.
    EXPECT_EQ(form.Grid()->ColumnTitle(form.Grid()->ColumnOf(u("计次结算账户额"))), u("计次结算\n账户额"));
    // Every shown column is wide enough for its footer ("记录数:1" is wider
    // than the add code above it).
    SheetGrid *grid = form.Grid();
    EXPECT_EQ(grid->FooterText(QStringLiteral("vhrAddCode")), u("记录数:1"));
    // The row at index DataRowCount() is the footer, just past the last data row. Hidden columns
    // are skipped because Qt gives their width as 0.
    for (int column = 0; column < grid->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            EXPECT_GE(grid->columnWidth(column),
                      grid->sizeHintForIndex(grid->model()->index(grid->DataRowCount(), column)).width())
                << column;
    shot(form, "sale_bill_total");
}

TEST_F(ReportFormsTest, ATitleClickSortsTheRowsAndASecondTurnsThemRound)
{
    // The amounts go in as 300, 100, 200, neither rising nor falling, so the unsorted, ascending
    // and descending orders can all be told apart.
    for (const auto &[code, cent] : {std::pair{"8002", 300}, std::pair{"8001", 100}, std::pair{"8003", 200}})
        insert(QStringLiteral("insert into CentConvertGift (vhrMemberCardNO, decAmount, decTotalCent, dtmCreateTime) "
                              "values (?, 1, ?, '2026-03-10 08:00:00')"),
               {QString::fromLatin1(code), cent});
    TfrmCodedReport form(*coded, m_system, CodedReport::CentConvertGiftEntry);
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    const int cent = form.Grid()->ColumnOf(QStringLiteral("decTotalCent"));
    // Reads the column as the grid shows it, down to the last data row, so the footer's total
    // stays out of the comparison.
    const auto cents = [&form, cent] {
        QStringList out;
        for (int r = 0; r < form.Grid()->DataRowCount(); ++r)
            out << form.Grid()->CellText(r, cent);
        return out;
    };
    EXPECT_EQ(cents(), (QStringList{QStringLiteral("300"), QStringLiteral("100"), QStringLiteral("200")}));
    // The header's signal is emitted directly in place of a mouse click, so no section position
    // has to be worked out.
    form.Grid()->horizontalHeader()->sectionClicked(cent);
    EXPECT_EQ(cents(), (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));
    form.Grid()->horizontalHeader()->sectionClicked(cent);
    EXPECT_EQ(cents(), (QStringList{QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("100")}));
    // The footer stays under the rows.
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decTotalCent")), QStringLiteral("600.00"));
}

TEST_F(ReportFormsTest, ARefusedSearchShowsTheReportsText)
{
    TfrmCodedReport form(*coded, m_system, CodedReport::EmpGainTotal);
    // Index -1 clears the choice, which is the state in which this report refuses to search.
    form.cbEmployee->setCurrentIndex(-1);
    MessageService::Script script;
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(script.texts(), QStringList{u("请选择员工")});
}

// Type 0 shows the service column, 1 the product column and 2 both. The columns follow the choice
// at once, without a search, and ColumnOf finds a column even while it is hidden.
TEST_F(ReportFormsTest, TheTypeChoiceSetsTheColumns)
{
    TfrmCodedReport form(*coded, m_system, CodedReport::SaleItemTotal);
    SheetGrid *grid = form.Grid();
    EXPECT_FALSE(grid->isColumnHidden(grid->ColumnOf(u("服务项目"))));
    EXPECT_TRUE(grid->isColumnHidden(grid->ColumnOf(u("销售产品"))));
    form.cbItemType->setCurrentIndex(1);
    EXPECT_TRUE(grid->isColumnHidden(grid->ColumnOf(u("服务项目"))));
    EXPECT_FALSE(grid->isColumnHidden(grid->ColumnOf(u("销售产品"))));
    form.cbItemType->setCurrentIndex(2);
    EXPECT_FALSE(grid->isColumnHidden(grid->ColumnOf(u("服务项目"))));
    EXPECT_FALSE(grid->isColumnHidden(grid->ColumnOf(u("销售产品"))));
}

TEST_F(ReportFormsTest, OnlyTheReportsWithAChartOfferIt)
{
    const std::pair<CodedReport, bool> cases[] = {
        {CodedReport::SaleBillTotal, false},    {CodedReport::RevenueEntry, false},
        {CodedReport::RevenueTotal, true},      {CodedReport::SaleItemTotal, true},
        {CodedReport::SaleItemTypeTotal, true}, {CodedReport::EmpGainEntry, false},
        {CodedReport::ExpenseEntry, false},     {CodedReport::CentConvertGiftTotal, false}};
    for (const auto &[report, chart] : cases) {
        TfrmCodedReport form(*coded, m_system, report);
        // The form has to be shown, because a button counts as visible only when its window is.
        form.show();
        EXPECT_EQ(form.actDrawChart->isVisible(), chart) << form.Title().toStdString();
        // tbDrawChart is an action, so the button that stands for it is asked from the tool bar.
        EXPECT_EQ(form.toolBar->widgetForAction(form.tbDrawChart)->isVisible(), chart) << form.Title().toStdString();
    }
    // The item summaries label their chart by the type chosen.
    TfrmCodedReport items(*coded, m_system, CodedReport::SaleItemTypeTotal);
    EXPECT_EQ(items.Chart().labelField, u("服务项目分类"));
    items.cbItemType->setCurrentIndex(1);
    EXPECT_EQ(items.Chart().labelField, u("销售产品分类"));
    // Type 2 covers services and products together, and its chart goes back to the service label,
    // as for type 0.
    items.cbItemType->setCurrentIndex(2);
    EXPECT_EQ(items.Chart().labelField, u("服务项目分类"));
}

TEST_F(ReportFormsTest, TheChartDrawsTheReportsRows)
{
    // The deposit days come from m_system, which the coded reports were given in SetUp, so no
    // bills are needed. Every row lists its values in the order of the fields.
    m_system.depositDays.fields = QStringList{u("日期"), u("现金收入"), u("充值金额"), u("实收金额")};
    m_system.depositDays.rows = {{QStringLiteral("2026-03-09"), 100.0, 120.0, 100.0},
                                 {QStringLiteral("2026-03-10"), 60.0, 60.0, 60.0}};
    TfrmCodedReport form(*coded, m_system, CodedReport::RevenueTotal);
    form.resize(1024, 700);
    form.show();
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    ASSERT_EQ(form.Grid()->DataRowCount(), 2);
    ASSERT_TRUE(form.tbDrawChart->isVisible());
    shot(form, "revenue_total");
    // Set inside the handler and checked after the trigger: without it the test would pass with
    // none of the chart checks run if no dialog opened.
    bool opened = false;
    onNextModal<TfrmDrawChart>([&](TfrmDrawChart *chart) {
        opened = true;
        TFram_DrawChart *frame = chart->Frame();
        EXPECT_EQ(frame->Chart()->title(), u("收入统计表"));
        EXPECT_TRUE(frame->LineButton()->isChecked());
        // One line per value field (in the report's column order), one
        // point per day, placed by the day.
        ASSERT_EQ(frame->SeriesCount(), 4);
        QStringList names;
        for (QAbstractSeries *s : frame->Chart()->series())
            names << s->name();
        // The lines are the report's own value fields, not the deposit fields: 充值金额 and 实收金额 get
        // no line, while 现金收入 carries the 100 and 60 given above.
        EXPECT_EQ(names, (QStringList{u("现金收入"), u("卡内消费"), u("优惠券"), u("银行卡")}));
        auto *cash = qobject_cast<QLineSeries *>(frame->Chart()->series().first());
        ASSERT_NE(cash, nullptr);
        ASSERT_EQ(cash->count(), 2);
        EXPECT_DOUBLE_EQ(cash->at(0).y(), 100);
        EXPECT_DOUBLE_EQ(cash->at(1).y(), 60);
        // The points lie along a time axis in milliseconds, so two neighbouring days are 24 * 3600
        // * 1000 = 86,400,000 apart.
        EXPECT_DOUBLE_EQ(cash->at(1).x() - cash->at(0).x(), 24.0 * 3600 * 1000);
        shot(*chart, "revenue_chart");
        chart->reject();
    });
    form.tbDrawChart->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ReportFormsTest, MenusOpenTheirReportsAndCloseWithEsc)
{
    TfrmReportListBase menu(*coded, m_system, u("前台报表"), TfrmReportListBase::SaleLinks());
    menu.show();
    QStringList captions;
    for (QToolButton *b : menu.LinkButtons())
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{u("前台收银汇总表"), u("前台收银每日汇总表"), u("收入明细表"), u("收入统计表"),
                                     u("前台项目、产品汇总表"), u("前台项目、产品分类汇总表"), u("员工提成明细表"),
                                     u("员工提成统计表")}));
    // Each link opens its report in front of the menu; closing it comes back.
    for (int i = 0; i < captions.size(); ++i) {
        // A new string for each link: if no report opens, it stays empty and differs from the
        // caption.
        QString opened;
        onNextModal<TfrmCodedReport>([&opened](TfrmCodedReport *r) {
            opened = r->Title();
            QTest::keyClick(r, Qt::Key_Escape);
        });
        QTest::mouseClick(menu.LinkButtons()[i], Qt::LeftButton);
        EXPECT_EQ(opened, captions[i]);
        EXPECT_TRUE(menu.isVisible());
    }
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    shot(menu, "sale_menu");
}

TEST_F(ReportFormsTest, ReportListOpensAReportAndRefusesWithoutTheRight)
{
    // The same number, 605, is later added to m_system.refused, so it is also the right that the
    // list asks for.
    TfrmReportList list(*stored, m_system, 605);
    list.LoadReports();
    EXPECT_EQ(list.windowTitle(), u("考勤报表"));
    ASSERT_EQ(list.ReportCount(), 3);
    EXPECT_EQ(list.CurrentView(), TfrmReportList::View::LargeIcons);
    list.SetView(TfrmReportList::View::Details);
    list.SelectReport(3);
    EXPECT_EQ(list.SelectedReportId(), 3);
    list.show();
    shot(list, "report_list_details");
    QString title;
    onNextModal<TfrmReportParam>([](TfrmReportParam *d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); });
    // Opening a report brings two modals in turn, the conditions and then the viewer. The zero
    // timer fires once an event loop is running, so the viewer's handler is set then and not
    // together with the first one.
    QTimer::singleShot(0, [&title] {
        onNextModal<TfrmReport>([&title](TfrmReport *r) {
            // Title and row count are joined so that one comparison checks both; the single seeded
            // record gives one status row.
            title = r->Title() + QLatin1Char('/') + QString::number(r->Rows().size());
            r->reject();
        });
    });
    list.OpenSelected();
    EXPECT_EQ(title, u("考勤状态统计表/1"));

    // The right is withdrawn after the list was loaded, so Refresh has to ask for it again, drop
    // the three reports already listed and give one message.
    m_system.refused << 605;
    MessageService::Script script;
    list.Refresh();
    EXPECT_EQ(list.ReportCount(), 0);
    EXPECT_EQ(script.texts(), QStringList{u("没有操作权限")});
}

} // namespace
