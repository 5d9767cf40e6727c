// A sheet printed to PDF and read back: every figure and date whole,
// landscape when the sheet is too wide for portrait, split across pages
// with its leading columns repeated when too wide even then, titles on every
// page of a long sheet; and the frozen leading columns of the sheet grid.
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// A sheet of `rows` rows: a code, a name, a date, then `figures` money
// columns, with a footer of sums.
void fill(SheetGrid &grid, int rows, int figures)
{
    QList<SheetGrid::Column> columns{{QStringLiteral("code"), QStringLiteral("员工|编号"), {}, {}},
                                     {QStringLiteral("name"), QStringLiteral("员工|姓名"), {}, {}},
                                     {QStringLiteral("day"), QStringLiteral("日期"), {}, {}}};
    SheetRows sheet;
    sheet.fields = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("day")};
    for (int f = 0; f < figures; ++f) {
        SheetGrid::Column c{QStringLiteral("m%1").arg(f), QStringLiteral("当月业绩|项目%1|业绩").arg(f),
                            [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); },
                            [](double v) { return QString::number(v, 'f', 2); }};
        columns << c;
        sheet.fields << c.field;
    }
    for (int r = 0; r < rows; ++r) {
        QVariantList row{QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(r + 1),
                         QStringLiteral("2026-03-%1 10:15:00").arg(r % 28 + 1, 2, 10, QLatin1Char('0'))};
        for (int f = 0; f < figures; ++f)
            row << 1000.0 + 138.0 * (f + 1) + r;
        sheet.rows.push_back(row);
    }
    grid.SetColumns(columns, QStringLiteral("合计"), 1);
    grid.Fill(sheet, true);
}

struct Printed
{
    GridPrint::Layout layout;
    QStringList pages;
};

Printed printToPdf(SheetGrid &grid, const QString &title, const QString &file)
{
    Printed printed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printed.layout = grid.PrintTo(printer, title);
    // The pages kept to be looked at, as the forms' pictures are.
    if (const QString shots = qEnvironmentVariable("QUELLIX_SHOTS"); !shots.isEmpty())
        QFile::copy(file, shots + QLatin1Char('/') + QFileInfo(file).fileName());
    for (int page = 1; page <= printed.layout.pages; ++page) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext: " << p.errorString().toStdString();
        printed.pages << QString::fromUtf8(p.readAllStandardOutput());
    }
    return printed;
}

// The words of a page, as pdftotext leaves them between blanks.
QStringList words(const QString &page) { return page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

} // namespace

TEST(SheetPrint, ANarrowSheetStaysPortraitWithEveryFigureWhole)
{
    QTemporaryDir dir;
    SheetGrid grid;
    fill(grid, 3, 2);
    const Printed p = printToPdf(grid, QStringLiteral("采购入库明细表"), dir.filePath(QStringLiteral("narrow.pdf")));
    EXPECT_FALSE(p.layout.landscape);
    ASSERT_EQ(p.layout.pages, 1);
    const QStringList w = words(p.pages[0]);
    for (const char *whole : {"000001", "000003", "1138.00", "1278.00", "3417.00", "2026-03-02"})
        EXPECT_TRUE(w.contains(QString::fromUtf8(whole))) << whole << "\n" << p.pages[0].toStdString();
    EXPECT_TRUE(p.pages[0].contains(QStringLiteral("采购入库明细表")));
}

TEST(SheetPrint, ASheetTooWideForPortraitPrintsLandscapeWithItsNumbersAndDatesWhole)
{
    QTemporaryDir dir;
    SheetGrid grid;
    fill(grid, 4, 12);
    const Printed p = printToPdf(grid, QStringLiteral("前台收银汇总表"), dir.filePath(QStringLiteral("wide.pdf")));
    EXPECT_TRUE(p.layout.landscape);
    ASSERT_EQ(p.layout.pages, 1);
    ASSERT_EQ(p.layout.columnsAcross.size(), 1);
    const QStringList w = words(p.pages[0]);
    // Every figure, the sums of the footer, the codes and the dates with
    // their times read back whole.
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(w.contains(QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0'))));
        for (int f = 0; f < 12; ++f)
            EXPECT_TRUE(w.contains(QString::number(1000.0 + 138.0 * (f + 1) + r, 'f', 2))) << r << " " << f;
    }
    EXPECT_TRUE(w.contains(QStringLiteral("4558.00")));
    EXPECT_TRUE(p.pages[0].contains(QStringLiteral("2026-03-04 10:15:00"))) << p.pages[0].toStdString();
}

TEST(SheetPrint, ASheetTooWideEvenForLandscapeRepeatsItsFrozenColumnsOnEveryPageAcross)
{
    QTemporaryDir dir;
    SheetGrid grid;
    grid.SetFrozenColumns(2);
    fill(grid, 5, 30);
    const Printed p = printToPdf(grid, QStringLiteral("员工每月业绩提成汇总表"), dir.filePath(QStringLiteral("split.pdf")));
    EXPECT_TRUE(p.layout.landscape);
    ASSERT_GT(p.layout.columnsAcross.size(), 1);
    EXPECT_EQ(p.layout.pages, p.layout.columnsAcross.size());
    QSet<int> printedColumns;
    for (int page = 0; page < p.layout.pages; ++page) {
        const QList<int> &across = p.layout.columnsAcross[page];
        ASSERT_GE(across.size(), 3);
        EXPECT_EQ(across[0], 0);
        EXPECT_EQ(across[1], 1);
        for (int c : across)
            printedColumns << c;
        const QStringList w = words(p.pages[page]);
        // The title, the code and the name on every page, with the page's own figures.
        EXPECT_TRUE(p.pages[page].contains(QStringLiteral("员工每月业绩提成汇总表"))) << page;
        EXPECT_TRUE(w.contains(QStringLiteral("000005"))) << page;
        EXPECT_TRUE(w.contains(QStringLiteral("员工5"))) << page;
        const int lastFigure = across.last() - 3;
        EXPECT_TRUE(w.contains(QString::number(1000.0 + 138.0 * (lastFigure + 1) + 4, 'f', 2))) << page;
        EXPECT_TRUE(QString(p.pages[page]).remove(QLatin1Char(' ')).contains(
            QStringLiteral("第%1页共%2页").arg(page + 1).arg(p.layout.pages)));
    }
    // Every column is printed somewhere.
    EXPECT_EQ(printedColumns.size(), grid.columnCount());
}

TEST(SheetPrint, ALongSheetRepeatsItsTitleAndColumnTitlesOnEveryPage)
{
    QTemporaryDir dir;
    SheetGrid grid;
    fill(grid, 150, 2);
    const Printed p = printToPdf(grid, QStringLiteral("采购入库明细表"), dir.filePath(QStringLiteral("long.pdf")));
    ASSERT_GT(p.layout.pages, 2);
    int rowsPrinted = 0;
    for (int page = 0; page < p.layout.pages; ++page) {
        EXPECT_TRUE(p.pages[page].contains(QStringLiteral("采购入库明细表"))) << page;
        EXPECT_TRUE(p.pages[page].contains(QStringLiteral("姓名"))) << page;
        EXPECT_TRUE(p.pages[page].contains(QStringLiteral("业绩"))) << page;
        rowsPrinted += p.layout.rowsDown[page].second;
    }
    // Every row once, the footer last.
    EXPECT_EQ(rowsPrinted, 151);
    EXPECT_TRUE(words(p.pages.last()).contains(QStringLiteral("000150")));
    EXPECT_TRUE(p.pages.last().contains(QStringLiteral("合计")));
}

TEST(SheetGridFrozen, TheFrozenColumnsStayInViewAndFollowTheGrid)
{
    SheetGrid grid;
    grid.SetFrozenColumns(2);
    fill(grid, 80, 20);
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView *frozen = grid.FrozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    // A second view over the same rows and selection, showing the two
    // leading columns only, as wide as the grid's.
    EXPECT_EQ(frozen->model(), grid.model());
    EXPECT_EQ(frozen->selectionModel(), grid.selectionModel());
    for (int c = 0; c < grid.columnCount(); ++c)
        EXPECT_EQ(frozen->isColumnHidden(c), c >= 2) << c;
    EXPECT_EQ(frozen->columnWidth(1), grid.columnWidth(1));
    EXPECT_EQ(frozen->width(), grid.columnWidth(0) + grid.columnWidth(1) + 1);

    // Scrolled across, the grid's leading columns slide under the frozen
    // ones, which stay where they are.
    const QPoint place = frozen->pos();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->pos(), place);
    // Scrolled down, either way, both views show the same rows.
    grid.verticalScrollBar()->setValue(40);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 40);
    frozen->verticalScrollBar()->setValue(10);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 10);
    // A row chosen in the frozen part is the grid's current row.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                      frozen->visualRect(grid.model()->index(12, 1)).center());
    EXPECT_EQ(grid.currentRow(), 12);
    // A widened leading column widens the frozen part with it.
    grid.setColumnWidth(0, grid.columnWidth(0) + 30);
    EXPECT_EQ(frozen->columnWidth(0), grid.columnWidth(0));
    EXPECT_EQ(frozen->width(), grid.columnWidth(0) + grid.columnWidth(1) + 1);
    // Taller rows are taller in both.
    grid.verticalHeader()->setDefaultSectionSize(30);
    EXPECT_EQ(frozen->rowHeight(5), 30);
    // Nothing frozen: the second view goes.
    grid.SetFrozenColumns(0);
    EXPECT_EQ(grid.FrozenView(), nullptr);
    EXPECT_FALSE(frozen->isVisible());
}
