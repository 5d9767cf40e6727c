// A long sheet shows, totals, dresses and prints every row, also those far
// out of view, which the grid makes only when they are drawn or read.
#include "ReportsFixture.h"

#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/TDM_StoredReports.h"
#include "reports/framework/ui/ReportCells.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "reports/framework/ui/TfrmReport.h"

#include <QCoreApplication>
#include <QDateEdit>

using namespace quellix;
using namespace quellix::test;

namespace {

SheetRows numbered(int count)
{
    SheetRows rows;
    rows.fields = QStringList{QStringLiteral("code"), QStringLiteral("money")};
    for (int i = 0; i < count; ++i)
        rows.rows.push_back(QVariantList{QStringLiteral("R%1").arg(i), 0.25 * i});
    return rows;
}

// More rows than fitting the columns and the first screen read.
constexpr int kLong = 3000;

} // namespace

TEST(LongSheet, RowsOutOfViewAreShownTotalledAndPrintedWhole)
{
    const int count = kLong;
    SheetGrid grid;
    grid.resize(600, 400);
    SheetGrid::Column code{QStringLiteral("code"), QStringLiteral("单据号")};
    SheetGrid::Column money{QStringLiteral("money"), QStringLiteral("金额")};
    money.sum = [](double v) { return QString::number(v, 'f', 2); };
    grid.SetColumns({code, money}, QStringLiteral("合计"));
    QList<int> dressed;
    grid.SetCellDress([&dressed](int row, int column, CellDress &cell) {
        if (column == 0)
            dressed << row;
        cell.foreground = Qt::darkBlue;
    });
    grid.Fill(numbered(count), true);

    ASSERT_EQ(grid.DataRowCount(), count);
    // The footer sums every row, not only those drawn.
    EXPECT_EQ(grid.FooterText(QStringLiteral("money")), QString::number(0.25 * count * (count - 1) / 2, 'f', 2));
    EXPECT_EQ(grid.FooterText(QStringLiteral("code")), QStringLiteral("合计"));
    // A row far down reads as any other, dressed as it is read.
    EXPECT_EQ(grid.CellText(count - 10, QStringLiteral("code")), QStringLiteral("R%1").arg(count - 10));
    EXPECT_EQ(grid.CellText(count - 10, QStringLiteral("money")), QVariant(0.25 * (count - 10)).toString());
    const QAbstractItemModel *model = grid.model();
    EXPECT_EQ(model->index(count - 10, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkBlue));
    EXPECT_EQ(model->index(count, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkBlue));

    // Scrolled to the end, the rows in view are drawn dressed.
    grid.show();
    QCoreApplication::processEvents();
    dressed.clear();
    grid.scrollToBottom();
    grid.viewport()->repaint();
    EXPECT_EQ(model->index(count - 1, 0).data().toString(), QStringLiteral("R%1").arg(count - 1));
    EXPECT_TRUE(dressed.contains(count - 1));
    // Only what is in view was made to draw it.
    EXPECT_FALSE(dressed.contains(count / 2));

    // The printed page holds every row.
    QString page;
    const auto saved = GridPrint::ShowPreview;
    GridPrint::ShowPreview = [&page, &grid](QWidget *, const std::function<void(QPrinter &)> &) {
        page = GridPrint::Html(&grid, QStringLiteral("t"));
    };
    grid.PrintSheet(QStringLiteral("t"));
    GridPrint::ShowPreview = saved;
    for (const int row : {0, count / 2 + 7, count - 2})
        EXPECT_TRUE(page.contains(QStringLiteral(">R%1<").arg(row))) << row;
    EXPECT_TRUE(page.contains(QStringLiteral(">%1<").arg(QString::number(0.25 * count * (count - 1) / 2, 'f', 2))));
}

namespace {

class LongReportTest : public ReportsTest
{
};

} // namespace

// The revenue details of many bills: the total rows at the end of the sheet
// stand out and keep their alignment when they come into view.
TEST_F(LongReportTest, TheTotalRowsAtTheEndOfALongReportStandOut)
{
    const int bills = kLong / 6 + 50;
    DbTransaction tx(db());
    for (int i = 0; i < bills; ++i) {
        const int bill = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate, intIsAccount, intBackOut, "
                                               "decSaleTotal, decDiscountTotal) values (?, '2026-03-09 10:00:00', 1, 0, 10, 9)"),
                                {QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'))});
        insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, vhrItemName, decAmount, decTotal, "
                              "decDiscountTotal) values (?, 1, 'X', 1, 10, 9)"),
               {bill});
        insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney) values (1, ?, 1, 9)"),
               {bill});
    }
    tx.commit();
    TDM_CodedReports reports(db(), m_system, m_system);
    TfrmCodedReport form(reports, m_system, CodedReport::RevenueEntry, nullptr);
    form.resize(1024, 768);
    for (QDateEdit *edit : form.findChildren<QDateEdit *>())
        edit->setDate(QDate(2026, 3, 9));
    form.show();
    form.ExecuteQuery();

    SheetGrid *grid = form.Grid();
    ASSERT_EQ(grid->DataRowCount(), bills * 2 + 3);
    const int last = grid->DataRowCount() - 1;
    QCoreApplication::processEvents();
    grid->scrollToBottom();
    grid->viewport()->repaint();
    const int kind = grid->ColumnOf(u("类型")), cash = grid->ColumnOf(u("现金收入"));
    EXPECT_EQ(grid->Cell(last, kind).text, u("总合计"));
    EXPECT_EQ(grid->Cell(last, kind).background, form.palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(grid->Cell(last, cash).alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid->CellText(last, cash), ReportCells::Text(QStringLiteral("#,##0.00"), 9.0 * bills));
    // The total rows fit their columns, though far past the rows the
    // columns were first fitted to.
    for (const int column : {kind, cash})
        EXPECT_GE(grid->columnWidth(column), grid->sizeHintForIndex(grid->model()->index(last, column)).width()) << column;
    // A bill's line far down is plain.
    EXPECT_NE(grid->Cell(last - 4, kind).background, form.palette().color(QPalette::ToolTipBase));
}

// A stored report of many rows: a row far down takes its stored column's
// alignment when it is made.
TEST_F(LongReportTest, AStoredReportsRowsFarDownTakeTheirColumnsAlignment)
{
    const int rows = kLong / 3 + 200;
    const int anna = insert(QStringLiteral("insert into Employee (vhrCode, vhrName) values ('01', ?)"), {u("安娜")});
    DbTransaction tx(db());
    for (int i = 0; i < rows; ++i)
        insert(QStringLiteral("insert into CheckWorkLog (intEmployeeID, vhrEmployeeCode, vhrEmployeeName, intInOut, "
                              "vhrStatus, intProperty, decCWMoney, dtmFactTime, intAuditing) "
                              "values (?, '01', ?, 1, ?, -1, 10, ?, 1)"),
               {anna, u("安娜"), u("迟到"), QStringLiteral("2026-03-10 %1:%2:00").arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                                .arg(i % 60, 2, 10, QLatin1Char('0'))});
    tx.commit();
    TDM_StoredReports stored(db(), m_system);
    ReportStatement st;
    ASSERT_TRUE(TDM_StoredReports::Bind(stored.ReportSql(1), stored.LoadParams(1), st));
    TfrmReport viewer(stored, m_system, u("员工考勤明细表"), 1, QString(), stored.ReportSql(1), st);
    viewer.ShowReport();
    SheetGrid *grid = viewer.Grid();
    ASSERT_EQ(grid->DataRowCount(), rows);
    const int far = rows - 3;
    // 上下班 is centred, 奖罚金额 stands right, 员工姓名 left, as stored.
    EXPECT_EQ(grid->CellText(far, 6), QStringLiteral("-10.00"));
    EXPECT_EQ(grid->Cell(far, 3).alignment, ReportCells::Alignment(2));
    EXPECT_EQ(grid->Cell(far, 6).alignment, ReportCells::Alignment(1));
    EXPECT_EQ(grid->Cell(far, 1).alignment, ReportCells::Alignment(0));
    EXPECT_EQ(grid->Cell(0, 6).alignment, ReportCells::Alignment(1));
}
