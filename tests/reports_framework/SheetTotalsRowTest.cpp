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
};

} // namespace

TEST_F(CodedExportTest, TheMoneyTotalOfACodedReportIsANumberInTheWorkbook)
{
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
    ASSERT_EQ(grid->DataRowCount(), 2);
    ASSERT_EQ(grid->FooterText(QStringLiteral("decPayMoney")), QStringLiteral("￥388.00"));

    const QString file = m_dir.filePath(QStringLiteral("expense.xlsx"));
    const auto saved = TGridExportDlg::ChooseExportFile;
    TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
        filterIndex = 4;
        return file;
    };
    MessageService::Script script;
    grid->ExportSheet();
    TGridExportDlg::ChooseExportFile = saved;
    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.isValid());
    const int money = sheet.columnOf(QStringLiteral("收、支金额"));
    ASSERT_GE(money, 0);
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.cell(1, money).kind, XlsxSheet::Number);
    EXPECT_EQ(sheet.cell(3, money).kind, XlsxSheet::Number) << sheet.cell(3, money).text.toStdString();
    EXPECT_DOUBLE_EQ(sheet.cell(3, money).number, 388);
    const int day = sheet.columnOf(QStringLiteral("单据日期"));
    ASSERT_GE(day, 0);
    EXPECT_EQ(sheet.cell(1, day).kind, XlsxSheet::Date);
    EXPECT_EQ(sheet.cell(1, day).moment().date(), QDate(2026, 3, 10));
}
