// The frozen leading columns of a list grid that is not a sheet: a table
// widget scrolled to its far right still shows its code and name beside
// the figures, and what a form does on a row it does on a frozen cell.
#include "core/widgets/FrozenColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// A list of twenty columns, each wide enough that the grid scrolls.
void fill(QTableWidget &grid)
{
    grid.setColumnCount(20);
    grid.setRowCount(40);
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("列%1").arg(c)));
        grid.setColumnWidth(c, 90);
        for (int r = 0; r < grid.rowCount(); ++r)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1-%2").arg(r).arg(c)));
    }
}

int frozenWidth(const QTableWidget &grid, int count)
{
    int width = 0;
    for (int c = 0; c < count; ++c)
        if (!grid.isColumnHidden(c))
            width += grid.columnWidth(c);
    return width + 1;
}

TEST(FrozenColumns, ATableWidgetKeepsItsLeadingColumnsInViewWhenScrolled)
{
    QTableWidget grid;
    grid.setObjectName(QStringLiteral("grdList"));
    fill(grid);
    FrozenColumns *frozen = FrozenColumns::Attach(&grid, 4);
    grid.resize(700, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = frozen->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("grdList_Frozen"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->width(), frozenWidth(grid, 4));
    for (int c = 0; c < grid.columnCount(); ++c)
        EXPECT_EQ(view->isColumnHidden(c), c >= 4) << c;

    // Scrolled to the far right and to the last row, the frozen part stays
    // and shows the rows the grid shows.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry().left(), grid.frameWidth() + grid.verticalHeader()->width());
    EXPECT_EQ(view->rowAt(5), grid.rowAt(5));
    EXPECT_GT(grid.rowAt(5), 0);

    // A leading column hidden later is hidden in the frozen part too.
    grid.setColumnHidden(1, true);
    QApplication::processEvents();
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_EQ(view->width(), frozenWidth(grid, 4));
    // Columns made again (a form that refills its titles) stay frozen.
    grid.setColumnCount(0);
    fill(grid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isColumnHidden(0) && view->isColumnHidden(4); }));
    FrozenColumns::Attach(&grid, 0);
    EXPECT_EQ(frozen->View(), nullptr);
    EXPECT_FALSE(view->isVisible());
}

TEST(FrozenColumns, AFrozenCellIsPickedAndOpenedAsTheGridsOwnAndTheGridStaysScrolled)
{
    QTableWidget grid;
    fill(grid);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    FrozenColumns *frozen = FrozenColumns::Attach(&grid, 2);
    grid.resize(700, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView *view = frozen->View();
    ASSERT_NE(view, nullptr);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    const int scrolled = grid.horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QSignalSpy doubleClicked(&grid, &QTableWidget::cellDoubleClicked);
    const QPoint cell = view->visualRect(view->model()->index(2, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.horizontalScrollBar()->value() == scrolled; }));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked[0][0].toInt(), 2);

    // A click on a frozen title is heard as one on the grid's own.
    QSignalSpy titleClicked(grid.horizontalHeader(), &QHeaderView::sectionClicked);
    QHeaderView *titles = view->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    ASSERT_EQ(titleClicked.count(), 1);
    EXPECT_EQ(titleClicked[0][0].toInt(), 1);
}

} // namespace
