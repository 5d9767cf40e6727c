// The sheets a manager reads, on the program as scripts/run ships it: the
// employees' item sheet opened from the main menu over bills the demo's
// stylists served, and a list exported to a workbook that a spreadsheet
// reader reads back with its numbers, dates and totals.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "app/BackCalcModules.h"
#include "commission/sheets/Tfm_EmployeeItemTurnoverTotal.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/widgets/SheetGrid.h"
#include "core/widgets/TfQueryList.h"
#include "core/widgets/TfQueryListFind.h"
#include "reports/Tdm_BackCalc.h"
#include "shell/TdmSystemWin.h"
#include "tests/testmain/XlsxSheet.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>
#include <QToolButton>

using namespace quellix;
using namespace quellix::test;

namespace {

class SheetsRoad : public road::RoadProgram
{
protected:
    // A settled bill of now with one line per (item, employee, money,
    // commission); answers nothing, the lines are in the shop's tables.
    struct Line
    {
        int item;
        int itemType;
        int employee;
        double amount;
        double money;
        double gain;
    };
    void settle(const QString &code, const QList<Line> &lines)
    {
        const QString now = modules.sys->GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intIsAccount,"
                                 "dtmAccountTime,intBackOut) values(?,?,1,1,1,?,0)"),
                  {code, now, now});
        const int bill = int(db().lastInsertId());
        for (const Line &l : lines) {
            db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,"
                                     "decDiscountTotal) values(?,?,?,?,?,?)"),
                      {bill, l.itemType, l.item, l.amount, l.money, l.money});
            const int entry = int(db().lastInsertId());
            db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                     "decTurnoverMoney,decGainMoney) values(?,?,?,0,?,?)"),
                      {bill, entry, l.employee, l.money, l.gain});
        }
    }
    // The row of an item in the sheet, or -1.
    static int rowOf(SheetGrid *grid, const QString &name)
    {
        for (int r = 0; r < grid->DataRowCount(); ++r)
            if (grid->CellText(r, QStringLiteral("vhrName")) == name)
                return r;
        return -1;
    }
};

} // namespace

// 张三 served 洗剪吹 50 and 烫发 200; 王五, a stylist too, sold a conditioner
// while 张三 sold a shampoo. Every row shows its own figures under its
// employee, and the totals are the day's.
TEST_F(SheetsRoad, TheEmployeesItemSheetShowsEveryItemOfEveryEmployee)
{
    MessageService::Script script;
    const int zhang = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
    const int stylist = local(QStringLiteral("select intJobID from Employee where intID=?"), {zhang}).toInt();
    ASSERT_GT(zhang, 0);
    db().exec(QStringLiteral("insert into Employee(vhrCode,vhrName,bitIsDel,intJobID) values('E03','王五',0,?)"), {stylist});
    const int wang = int(db().lastInsertId());
    const int care = local(QStringLiteral("select intProItemType from ProductItem where vhrCode='101'")).toInt();
    db().exec(QStringLiteral("insert into ProductItem(intDataType,vhrCode,vhrName,decOutPrice,intProItemType,bitIsStop,intNotSell) "
                             "values(1,'102','护发素',65,?,0,0)"),
              {care});
    const int conditioner = int(db().lastInsertId());
    settle(QStringLiteral("RS1"), {{itemId(QStringLiteral("001")), 1, zhang, 1, 50, 5}, {itemId(QStringLiteral("002")), 1, zhang, 1, 200, 20}});
    settle(QStringLiteral("RS2"), {{itemId(QStringLiteral("101")), 2, zhang, 1, 88, 4}, {conditioner, 2, wang, 10, 650, 5}});
    // The day's item figures, by the program's back calculation as its queue
    // runs it after a bill is settled.
    const QDate today = modules.sys->GetNow().date();
    modules.backCalcModules->backCalc().CalcEmployeeItemTurnover(nullptr, today.startOfDay(), today.addDays(1).startOfDay());
    ASSERT_EQ(local(QStringLiteral("select count(*) from Empl_DayItemTurnover")).toInt(), 4);

    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 517);
    ASSERT_NE(item, nullptr);
    bool opened = false;
    onNextModal<Tfm_EmployeeItemTurnoverTotal>([&](Tfm_EmployeeItemTurnoverTotal *sheet) {
        opened = true;
        sheet->JobBox()->setCurrentIndex(sheet->JobBox()->findData(stylist));
        sheet->Build();
        SheetGrid *g = sheet->Grid();
        EXPECT_EQ(g->DataRowCount(), 2);
        const int washed = rowOf(g, QStringLiteral("洗剪吹")), permed = rowOf(g, QStringLiteral("烫发"));
        const QString t = QStringLiteral("T_%1").arg(zhang);
        EXPECT_EQ(g->CellText(washed, t), QStringLiteral("50"));
        EXPECT_EQ(g->CellText(permed, t), QStringLiteral("200"));
        EXPECT_EQ(g->FooterText(t), QStringLiteral("250"));
        EXPECT_EQ(g->FooterText(QStringLiteral("decGainMoney_%1").arg(zhang)), QStringLiteral("25"));
        shot(*sheet, "road-517");

        sheet->KindTabs()->setCurrentIndex(1);
        sheet->Build();
        EXPECT_EQ(g->DataRowCount(), 2);
        const int shampoo = rowOf(g, QStringLiteral("洗发水")), kept = rowOf(g, QStringLiteral("护发素"));
        const QString w = QStringLiteral("T_%1").arg(wang);
        EXPECT_EQ(g->CellText(shampoo, t), QStringLiteral("88"));
        EXPECT_EQ(g->CellText(shampoo, w), QString());
        EXPECT_EQ(g->CellText(kept, w), QStringLiteral("650"));
        EXPECT_EQ(g->CellText(kept, QStringLiteral("decGainMoney_%1").arg(wang)), QStringLiteral("5"));
        EXPECT_EQ(g->CellText(kept, t), QString());
        EXPECT_EQ(g->FooterText(w), QStringLiteral("650"));
        sheet->reject();
    });
    item->trigger();
    EXPECT_TRUE(opened) << script.texts().join('|').toStdString();
}

// The purchase details (the demo's stock-in of 20 bottles at 40) exported
// from the list window to a workbook: the quantities and money are numbers,
// the bill's date a date, and the totals row the window shows is its last row.
TEST_F(SheetsRoad, AnExportedListReadsBackWithItsNumbersDatesAndTotals)
{
    MessageService::Script script;
    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 411);
    ASSERT_NE(item, nullptr);
    const QString file = m_home + QStringLiteral("411.xlsx");
    const auto saved = TGridExportDlg::ChooseExportFile;
    TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
        filterIndex = 4;
        return file;
    };
    QStringList footer;
    bool opened = false;
    // The list opens with its search: the purchases of the shampoo, chosen
    // in the search's own grid as a user does.
    onNextModal<TfQueryListFind>([&](TfQueryListFind *find) {
        QTableView *grid = find->ConditionGrid();
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colName));
        grid->edit(grid->currentIndex());
        auto *box = grid->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(QStringLiteral("产品名称")));
        QTest::keyClick(box, Qt::Key_Return);
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colValue));
        grid->edit(grid->currentIndex());
        auto *line = grid->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->setText(QStringLiteral("洗发水"));
        QTest::keyClick(line, Qt::Key_Return);
        find->btnOK->click();
        onNextModal<TfQueryList>([&](TfQueryList *list) {
            opened = true;
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->Data().isActive() && list->Data().rowCount() > 0; }, 30000));
            // The totals are summed once the rows are in: export what the window shows then.
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->FooterTexts().join('|').contains(QStringLiteral("800")); }, 30000))
                << list->FooterTexts().join('|').toStdString();
            footer = list->FooterTexts();
            shot(*list, "road-411");
            list->btnExport->click();
            list->reject();
        });
    });
    item->trigger();
    TGridExportDlg::ChooseExportFile = saved;
    ASSERT_TRUE(opened) << script.texts().join('|').toStdString();

    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.isValid());
    ASSERT_EQ(sheet.rowCount(), 3) << "titles, the stock-in line and the totals";
    const int amount = sheet.columnOf(QStringLiteral("数量"));
    const int total = sheet.columnOf(QStringLiteral("金额"));
    const int price = sheet.columnOf(QStringLiteral("单价"));
    const int date = sheet.columnOf(QStringLiteral("单据日期"));
    ASSERT_GE(amount, 0);
    ASSERT_GE(total, 0);
    ASSERT_GE(date, 0);
    EXPECT_EQ(sheet.cell(1, amount).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, amount).number, 20);
    EXPECT_EQ(sheet.cell(1, total).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, total).number, 800);
    if (price >= 0) {
        EXPECT_EQ(sheet.cell(1, price).kind, XlsxSheet::Number);
        EXPECT_DOUBLE_EQ(sheet.cell(1, price).number, 40);
    }
    EXPECT_EQ(sheet.cell(1, date).kind, XlsxSheet::Date);
    EXPECT_EQ(sheet.cell(1, date).moment().date(), modules.sys->GetNow().date());
    // The totals row as the window shows it: its caption, and the sums as numbers.
    bool captioned = false;
    for (int c = 0; c < sheet.columnCount(); ++c)
        captioned = captioned || sheet.cell(2, c).text == QStringLiteral("合计");
    EXPECT_TRUE(captioned) << footer.join('|').toStdString();
    EXPECT_EQ(sheet.cell(2, amount).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(2, amount).number, 20);
    EXPECT_EQ(sheet.cell(2, total).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(2, total).number, 800);
}
