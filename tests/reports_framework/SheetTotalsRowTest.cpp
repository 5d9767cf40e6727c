// The totals row of a report's sheet: not numbered as a row in the row
// header, and exported as the figures it shows, the money totals the report
// formats with the yuan sign included.
#include "ReportsFixture.h"

#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "tests/testmain/XlsxSheet.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

// Checks how a grid treats its totals row in two places: the model's vertical header and the
// workbook written by the export. The first test fills a bare SheetGrid by hand. The others insert
// bills, set the dates of a TfrmCodedReport, click its find button and hand the filled grid to
// exported(), which saves an xlsx file and reads it back as an XlsxSheet. The two views count rows
// differently: model row 0 is the first data row, while sheet row 0 holds the titles and data
// starts at row 1.
TEST(SheetTotalsRow, TheRowHeaderNumbersTheRowsButNotTheTotals)
{
    SheetGrid grid;
    grid.SetColumns({{.field = QStringLiteral("name"), .title = QStringLiteral("项目")},
                     {.field = QStringLiteral("money"), .title = QStringLiteral("业绩"), .show = SheetGrid::Money,
                      .sum = SheetGrid::MoneySum}},
                    QStringLiteral("合计"), 0);
    SheetRows rows;
    rows.fields = {QStringLiteral("name"), QStringLiteral("money")};
    rows.rows.push_back(QVariantList{QStringLiteral("洗剪吹"), 50.0});
    rows.rows.push_back(QVariantList{QStringLiteral("烫发"), 200.0});
    // The second argument asks for the totals row, so two data rows give a model of three with the
    // totals at index 2.
    grid.Fill(rows, true);
    const QAbstractItemModel *m = grid.model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), QString());
    // Without a totals row every row is numbered.
    grid.Fill(rows, false);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
}

namespace {

class CodedExportTest : public ReportsTest
{
protected:
    // The grid exported as a workbook, as the user exports it, and read back.
    XlsxSheet exported(SheetGrid &grid, const QString &name)
    {
        const QString file = m_dir.filePath(name);
        // ChooseExportFile is static and so shared by every grid in the process. The former
        // function is kept here and put back after the export.
        const auto saved = TGridExportDlg::ChooseExportFile;
        // Answers in place of the file dialog, giving the path as its result and the chosen filter
        // through the reference. It captures the local path by reference, so it must not stay
        // installed after this method returns.
        TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
            filterIndex = 4;
            return file;
        };
        MessageService::Script script;
        grid.ExportSheet();
        TGridExportDlg::ChooseExportFile = saved;
        return XlsxSheet(file);
    }
};

} // namespace

TEST_F(CodedExportTest, TheMoneyTotalOfACodedReportIsANumberInTheWorkbook)
{
    // Two different amounts make the total 388, which neither entry holds, so a total copied from
    // a single row would be noticed.
    for (const auto &[code, money] : {std::pair{"E1", 300.0}, std::pair{"E2", 88.0}}) {
        const int id = insert(QStringLiteral("insert into Expense_Bill (vhrBillCode, intBillType, dtmBillDate, dtmAuditTime, intIsDel) "
                                             "values (?, 2, '2026-03-10', '2026-03-10 20:00:00', 0)"),
                              {QString::fromLatin1(code)});
        insert(QStringLiteral("insert into Expense_BillEntry (intBillID, vhrItemName, decPayMoney) values (?, ?, ?)"),
               {id, QStringLiteral("房租"), money});
    }
    TDM_CodedReports reports(db(), m_system, m_system);
    TfrmCodedReport form(reports, m_system, CodedReport::ExpenseEntry, nullptr);
    form.dtBegin->setDate(QDate(2026, 3, 1));
    form.dtEnd->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    SheetGrid *grid = form.Grid();
    // DataRowCount leaves the totals row out: 2 here, against the 4 rows of the workbook below.
    ASSERT_EQ(grid->DataRowCount(), 2);
    // The footer is a text with a currency sign and two decimals. Copied as it stands, it would
    // give a text cell and fail the Number check on the exported total.
    ASSERT_EQ(grid->FooterText(QStringLiteral("decPayMoney")), QStringLiteral("￥388.00"));

    const XlsxSheet sheet = exported(*grid, QStringLiteral("expense.xlsx"));
    ASSERT_TRUE(sheet.isValid());
    const int money = sheet.columnOf(QStringLiteral("收、支金额"));
    ASSERT_GE(money, 0);
    // Titles at row 0, the two entries at rows 1 and 2, the totals at row 3.
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.cell(1, money).kind, XlsxSheet::Number);
    EXPECT_EQ(sheet.cell(3, money).kind, XlsxSheet::Number) << sheet.cell(3, money).text.toStdString();
    EXPECT_DOUBLE_EQ(sheet.cell(3, money).number, 388);
    const int day = sheet.columnOf(QStringLiteral("单据日期"));
    ASSERT_GE(day, 0);
    EXPECT_EQ(sheet.cell(1, day).kind, XlsxSheet::Date);
    EXPECT_EQ(sheet.cell(1, day).moment().date(), QDate(2026, 3, 10));
}

// The revenue details as the screen shows them: a deposit's money handed
// over as texts is written as numbers, and the 日期 column, which shows the
// day, is written as that day without the time of the bill or deposit.
TEST_F(CodedExportTest, TheRevenueDetailsWorkbookHoldsTheScreensFiguresAndDays)
{
    // The time 13:05 is there on purpose: the check for midnight below fails if the export carries
    // it over.
    const int bill = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate, intIsAccount, intBackOut, "
                                           "decSaleTotal, decDiscountTotal) values ('B1', '2026-03-10 13:05:00', 1, 0, 80, 80)"), {});
    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, intItemType, vhrItemName, decAmount, decPrice, "
                          "decTotal, decDiscount, decDiscountTotal) values (?, 1, 1, ?, 1, 80, 80, 1, 80)"),
           {bill, QStringLiteral("烫发")});
    insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, decCashMoney) "
                          "values (1, ?, 1, 80, 80)"),
           {bill});
    // Deposits come from m_system, not from a table. These are field names and not all of them are
    // titles: the check below looks for 充值实收, which is not in this list.
    m_system.deposits.fields = QStringList{QStringLiteral("dtmCreateTime"), QStringLiteral("vhrCode"), QStringLiteral("现金收入"),
                                           QStringLiteral("优惠券"), QStringLiteral("充值金额"), QStringLiteral("实收金额")};
    m_system.deposits.rows = {{QStringLiteral("2026-03-10 22:56:33"), QStringLiteral("C1"), QStringLiteral("1000.0"),
                               QStringLiteral("0.0"), QStringLiteral("1000.0"), QStringLiteral("1000.0")}};
    TDM_CodedReports reports(db(), m_system, m_system);
    TfrmCodedReport form(reports, m_system, CodedReport::RevenueEntry, nullptr);
    form.dtBegin->setDate(QDate(2026, 3, 10));
    form.dtEnd->setDate(QDate(2026, 3, 10));
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    SheetGrid *grid = form.Grid();
    ASSERT_GT(grid->DataRowCount(), 2);

    const XlsxSheet sheet = exported(*grid, QStringLiteral("revenue.xlsx"));
    ASSERT_TRUE(sheet.isValid());
    const int kind = sheet.columnOf(QStringLiteral("类型")), day = sheet.columnOf(QStringLiteral("日期"));
    ASSERT_GE(kind, 0);
    ASSERT_GE(day, 0);
    // -1 stands for no deposit row found. Row 0 holds the titles, so a row that was found is at
    // least 1.
    int deposit = -1, dated = 0;
    for (int row = 1; row < sheet.rowCount(); ++row) {
        if (sheet.cell(row, kind).text == QStringLiteral("存款"))
            deposit = row;
        const XlsxSheet::Cell d = sheet.cell(row, day);
        // Rows without a day are passed over, so the count in dated is needed to show that the
        // date checks ran at all; the bill and the deposit give at least two.
        if (d.kind == XlsxSheet::Empty)
            continue;
        ASSERT_EQ(d.kind, XlsxSheet::Date) << "row " << row << ": " << d.text.toStdString();
        EXPECT_EQ(d.moment(), QDateTime(QDate(2026, 3, 10), QTime(0, 0))) << "row " << row;
        ++dated;
    }
    EXPECT_GE(dated, 2);
    ASSERT_GT(deposit, 0);
    for (const char *title : {"现金收入", "优惠券", "充值金额", "充值实收"}) {
        const int column = sheet.columnOf(QString::fromUtf8(title));
        ASSERT_GE(column, 0) << title;
        const XlsxSheet::Cell money = sheet.cell(deposit, column);
        EXPECT_EQ(money.kind, XlsxSheet::Number) << title << ": " << money.text.toStdString();
        // The coupon amount "0.0" must come out as the number 0, not as an empty cell; the other
        // three are 1000.
        EXPECT_DOUBLE_EQ(money.number, std::string(title) == "优惠券" ? 0.0 : 1000.0) << title;
    }
}
