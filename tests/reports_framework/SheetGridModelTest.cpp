// The sheet grid's cells made from its rows on demand: texts, alignment,
// the footer of sums, a sheet's dressing, check cells, the frozen view
// following the grid, a long sheet read across its ends, and a report
// window chosen and sorted with the mouse.
#include "ReportsFixture.h"

#include "core/common/GridExport.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "tests/testmain/FormDriving.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <array>

using namespace quellix;
using namespace quellix::test;

namespace {

SheetRows sample()
{
    SheetRows rows;
    rows.fields = QStringList{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("money"), QStringLiteral("ok")};
    rows.rows.push_back(QVariantList{QStringLiteral("000007"), QStringLiteral("王芳"), 12.5, 1});
    rows.rows.push_back(QVariantList{QStringLiteral("000003"), QStringLiteral("李娜"), 100.0, 0});
    rows.rows.push_back(QVariantList{QStringLiteral("000005"), QStringLiteral("张三"), -2.25, 1});
    return rows;
}

QList<SheetGrid::Column> sampleColumns()
{
    SheetGrid::Column number{QString(), QStringLiteral("序号")};
    SheetGrid::Column code{QStringLiteral("code"), QStringLiteral("员工|编号")};
    SheetGrid::Column name{QStringLiteral("name"), QStringLiteral("员工|姓名")};
    SheetGrid::Column money{QStringLiteral("money"), QStringLiteral("金额"), SheetGrid::Money, SheetGrid::MoneySum};
    SheetGrid::Column ok{QStringLiteral("ok"), QStringLiteral("有效"), [](const QVariant &) { return QString(); }};
    ok.check = true;
    return {number, code, name, money, ok};
}

} // namespace

TEST(SheetGridModel, CellsFooterAndTitlesReadFromTheKeptRows)
{
    SheetGrid grid;
    grid.SetColumns(sampleColumns(), QStringLiteral("合计"), 2);
    grid.FillRows(sample(), true, {2, 0, 1});
    const QAbstractItemModel *m = grid.model();
    ASSERT_EQ(m->rowCount(), 4);
    ASSERT_EQ(m->columnCount(), 5);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.DataRowCount(), 3);
    // In the order given; the row number counts the grid's rows.
    const struct
    {
        int row, column;
        const char *text;
        bool right;
    } cells[] = {
        {0, 0, "1", true},       {0, 1, "000005", false}, {0, 3, "-2.25", true}, {1, 1, "000007", false},
        {1, 2, "王芳", false},   {1, 3, "12.5", true},    {2, 0, "3", true},     {2, 3, "100", true},
        {3, 2, "合计", false},   {3, 3, "110.25", true},  {3, 1, "", false},
    };
    for (const auto &c : cells) {
        const QModelIndex i = m->index(c.row, c.column);
        EXPECT_EQ(i.data().toString(), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ((i.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight) != 0, c.right)
            << c.row << "," << c.column;
    }
    EXPECT_EQ(grid.SourceRow(0), 2u);
    EXPECT_EQ(grid.CellText(1, QStringLiteral("name")), QStringLiteral("王芳"));
    EXPECT_EQ(grid.FooterText(QStringLiteral("money")), QStringLiteral("110.25"));
    EXPECT_EQ(grid.CellText(3, QStringLiteral("name")), QString()) << "the footer is no data row";
    // The footer is bold and never chosen; the rows are.
    EXPECT_TRUE(m->index(3, 3).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->index(0, 3).data(Qt::FontRole).isValid());
    EXPECT_FALSE(m->flags(m->index(3, 1)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsSelectable);
    // The export reads the figures and the codes themselves, the sum too.
    EXPECT_EQ(m->index(1, 3).data(GridExport::ValueRole), QVariant(12.5));
    EXPECT_EQ(m->index(1, 1).data(GridExport::ValueRole), QVariant(QStringLiteral("000007")));
    EXPECT_EQ(m->index(3, 3).data(GridExport::ValueRole).toDouble(), 110.25);
    // Band titles over their columns' own; a new title shows at once.
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("员工\n编号"));
    QSignalSpy titles(m, &QAbstractItemModel::headerDataChanged);
    grid.SetColumnTitle(QStringLiteral("money"), QStringLiteral("收入|金额"));
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(grid.ColumnTitle(3), QStringLiteral("收入\n金额"));
    // Filled again, the grid has no current cell and says so.
    grid.setCurrentCell(1, 2);
    EXPECT_EQ(grid.currentRow(), 1);
    QSignalSpy moved(&grid, &SheetGrid::currentCellChanged);
    grid.Fill(sample(), true);
    EXPECT_EQ(grid.currentRow(), -1);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0], (QVariantList{-1, -1, 1, 2}));
    // Emptied, the grid keeps its columns and shows no rows.
    grid.Clear();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 5);
    EXPECT_EQ(grid.FooterText(QStringLiteral("money")), QString());
}

TEST(SheetGridModel, TheDressingChangesWhatIsDrawnPrintedAndRead)
{
    SheetGrid grid;
    grid.SetColumns(sampleColumns(), QStringLiteral("合计"), 2);
    QFont italic;
    italic.setItalic(true);
    grid.SetCellDress([italic](int row, int column, CellDress &cell) {
        if (row == 1) {
            cell.background = Qt::yellow;
            cell.foreground = Qt::red;
            cell.font = italic;
        }
        if (column == 2)
            cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        if (row == 3 && column == 1)
            cell.text = QStringLiteral("记录数:3");
    });
    grid.Fill(sample(), true);
    const QAbstractItemModel *m = grid.model();
    EXPECT_EQ(m->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(m->index(1, 1).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.Cell(0, 2).alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid.FooterText(1), QStringLiteral("记录数:3"));
    // A view asks for every role of a cell at once and gets the same.
    std::array<QModelRoleData, 3> roles{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::BackgroundRole),
                                        QModelRoleData(Qt::TextAlignmentRole)};
    m->multiData(m->index(1, 1), roles);
    EXPECT_EQ(roles[0].data().toString(), QStringLiteral("000003"));
    EXPECT_EQ(roles[1].data().value<QColor>(), QColor(Qt::yellow));
    // The printed sheet takes the dressed texts and alignments.
    const GridPrint::Sheet sheet = GridPrint::SheetOf(&grid);
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[3].value(1), QStringLiteral("记录数:3"));
    EXPECT_TRUE(sheet.right[0].value(2));
    EXPECT_TRUE(sheet.bold[3]);
    EXPECT_FALSE(sheet.bold[0]);
}

TEST(SheetGridModel, CheckCellsAreTickedByTheUserOnlyWithAHandler)
{
    SheetGrid grid;
    grid.SetColumns(sampleColumns());
    grid.Fill(sample(), false);
    const int ok = grid.ColumnOf(QStringLiteral("ok"));
    QAbstractItemModel *m = grid.model();
    EXPECT_EQ(m->index(0, ok).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m->index(1, ok).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(m->index(0, 1).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(m->flags(m->index(0, ok)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->setData(m->index(0, ok), Qt::Unchecked, Qt::CheckStateRole));

    QList<std::pair<int, bool>> toggled;
    grid.SetCheckToggled([&toggled](int row, int, bool checked) { toggled.append({row, checked}); });
    EXPECT_TRUE(m->flags(m->index(0, ok)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable);
    // A click on the box of the second row ticks it.
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QRect cell = grid.visualRect(m->index(1, ok));
    QStyleOptionViewItem option;
    option.rect = cell;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0], std::make_pair(1, true));
}

TEST(SheetGridModel, TheFrozenViewFollowsHiddenColumnsRefillsAndTitleClicks)
{
    SheetGrid grid;
    grid.SetColumns(sampleColumns(), QStringLiteral("合计"), 2);
    grid.SetFrozenColumns(3);
    grid.Fill(sample(), true);
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView *frozen = grid.FrozenView();
    ASSERT_NE(frozen, nullptr);
    const int codeWidth = grid.columnWidth(1);
    const int both = grid.columnWidth(0) + codeWidth + grid.columnWidth(2) + 1;
    EXPECT_EQ(frozen->width(), both);
    // A leading column hidden in the grid is hidden in the frozen part.
    grid.SetColumnHidden(QStringLiteral("code"), true);
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_FALSE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), both - codeWidth);
    // Filled again, the frozen part shows the new rows.
    SheetRows more = sample();
    more.rows.push_back(QVariantList{QStringLiteral("000009"), QStringLiteral("赵六"), 1.0, 0});
    grid.Fill(more, true);
    EXPECT_EQ(frozen->model()->rowCount(), 5);
    EXPECT_EQ(frozen->model()->index(3, 2).data().toString(), QStringLiteral("赵六"));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    // A click on a frozen title is heard as one on the grid's own.
    QSignalSpy clicked(grid.horizontalHeader(), &QHeaderView::sectionClicked);
    QHeaderView *frozenHeader = frozen->horizontalHeader();
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {},
                      QPoint(frozenHeader->sectionViewportPosition(2) + 5, frozenHeader->height() / 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
}

TEST(SheetGridModel, AFortyThousandRowSheetReadsBackAcrossItsEnds)
{
    const int count = 40000;
    SheetRows rows;
    rows.fields = QStringList{QStringLiteral("code"), QStringLiteral("money")};
    for (int i = 0; i < count; ++i)
        rows.rows.push_back(QVariantList{QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), double(i % 100)});
    SheetGrid grid;
    grid.SetColumns({{QString(), QStringLiteral("序号")},
                     {QStringLiteral("code"), QStringLiteral("单据号")},
                     {QStringLiteral("money"), QStringLiteral("金额"), SheetGrid::Money, SheetGrid::MoneySum}},
                    QStringLiteral("合计"), 1);
    grid.Fill(rows, true);
    ASSERT_EQ(grid.model()->rowCount(), count + 1);
    for (const int row : {0, 1, count / 2, count - 2, count - 1}) {
        EXPECT_EQ(grid.CellText(row, 0), QString::number(row + 1)) << row;
        EXPECT_EQ(grid.CellText(row, QStringLiteral("code")), QStringLiteral("B%1").arg(row, 6, 10, QLatin1Char('0'))) << row;
        EXPECT_EQ(grid.CellText(row, QStringLiteral("money")), SheetGrid::Money(double(row % 100))) << row;
    }
    // 0..99 summed 400 times.
    EXPECT_EQ(grid.FooterText(QStringLiteral("money")), QStringLiteral("1980000"));
    EXPECT_EQ(grid.CellText(count, QStringLiteral("code")), QString());

    // Shown and scrolled to its end, the last rows and the footer are in view.
    grid.resize(500, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.scrollToBottom();
    const QRect footer = grid.visualRect(grid.model()->index(count, 1));
    EXPECT_TRUE(grid.viewport()->rect().contains(footer.center()));
    EXPECT_EQ(grid.indexAt(footer.center()).row(), count);
    EXPECT_EQ(grid.indexAt(footer.center() - QPoint(0, grid.rowHeight(count))).row(), count - 1);
    EXPECT_EQ(grid.indexAt(footer.center() - QPoint(0, grid.rowHeight(count))).data().toString(),
              QStringLiteral("B%1").arg(count - 1, 6, 10, QLatin1Char('0')));
    // Chosen at its end, the grid knows the row and its source.
    grid.setCurrentCell(count - 1, 1);
    EXPECT_EQ(grid.currentRow(), count - 1);
    EXPECT_EQ(grid.SourceRow(grid.currentRow()), std::size_t(count - 1));
    // Sorted down by its code, the ends turn round and the footer stays last.
    grid.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(grid.CellText(0, QStringLiteral("code")), QStringLiteral("B%1").arg(count - 1, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(grid.CellText(count - 1, QStringLiteral("code")), QStringLiteral("B000000"));
    EXPECT_EQ(grid.SourceRow(0), std::size_t(count - 1));
    EXPECT_EQ(grid.FooterText(QStringLiteral("money")), QStringLiteral("1980000"));
    // The chosen row went with its cells.
    EXPECT_EQ(grid.currentRow(), 0);
}

namespace {

class SheetGridWindowTest : public ReportsTest
{
};

} // namespace

// A report window used with the mouse: a row clicked is the grid's current
// row, its cells read as shown; a title clicked sorts the rows.
TEST_F(SheetGridWindowTest, ARowClickedInAReportWindowIsTheCurrentRowAndATitleClickSorts)
{
    for (const auto &[code, cent] : {std::pair{"8002", 300}, std::pair{"8001", 100}, std::pair{"8003", 200}})
        insert(QStringLiteral("insert into CentConvertGift (vhrMemberCardNO, decAmount, decTotalCent, dtmCreateTime) "
                              "values (?, 1, ?, '2026-03-10 08:00:00')"),
               {QString::fromLatin1(code), cent});
    TDM_CodedReports reports(db(), m_system, m_system);
    TfrmCodedReport form(reports, m_system, CodedReport::CentConvertGiftEntry, nullptr);
    form.resize(1024, 768);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.btnFind, Qt::LeftButton);
    SheetGrid *grid = form.Grid();
    ASSERT_EQ(grid->DataRowCount(), 3);
    const int cent = grid->ColumnOf(QStringLiteral("decTotalCent"));

    QSignalSpy moved(grid, &SheetGrid::currentCellChanged);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, cent)).center());
    EXPECT_EQ(grid->currentRow(), 1);
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last()[0].toInt(), 1);
    EXPECT_EQ(grid->CellText(grid->currentRow(), cent), QStringLiteral("100"));
    // The whole row is chosen.
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(1, QModelIndex()));

    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(cent) + 5, header->height() / 2));
    QStringList cents;
    for (int r = 0; r < grid->DataRowCount(); ++r)
        cents << grid->CellText(r, cent);
    EXPECT_EQ(cents, (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));
    EXPECT_EQ(grid->FooterText(QStringLiteral("decTotalCent")), QStringLiteral("600.00"));
    shot(form, "sheet_grid_window");
}
