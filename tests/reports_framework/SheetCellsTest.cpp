// A sheet's cells of every kind a statement or a report gives (whole
// numbers, doubles, texts that read as numbers or not, empty and typed-null
// cells, days) show, align and total in the grid as their values do.
#include "core/widgets/SheetGrid.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace quellix;

TEST(SheetCells, EveryKindOfCellShowsAndTotalsAsItsValue)
{
    const QVariantList values{QVariant(3),
                              QVariant(qlonglong(1) << 33),
                              QVariant(2.25),
                              QVariant(QStringLiteral("3.5")),
                              QVariant(QStringLiteral("前台")),
                              QVariant(),
                              QVariant(QMetaType::fromType<QString>()),
                              QVariant(QDate(2026, 3, 9)),
                              QVariant(-0.5)};
    SheetRows rows;
    rows.fields = QStringList{QStringLiteral("v"), QStringLiteral("label")};
    for (int i = 0; i < values.size(); ++i)
        rows.rows.push_back({values[i], QStringLiteral("R%1").arg(i)});

    SheetGrid grid;
    SheetGrid::Column v{QStringLiteral("v"), QStringLiteral("值")};
    v.sum = [](double s) { return QString::number(s, 'f', 2); };
    SheetGrid::Column label{QStringLiteral("label"), QStringLiteral("行")};
    grid.SetColumns({label, v}, QStringLiteral("合计"));
    grid.Fill(rows, true);

    ASSERT_EQ(grid.DataRowCount(), int(values.size()));
    double sum = 0;
    for (int i = 0; i < values.size(); ++i) {
        sum += values[i].toDouble();
        EXPECT_EQ(grid.CellText(i, QStringLiteral("v")), values[i].toString()) << i;
        EXPECT_EQ(grid.CellText(i, QStringLiteral("label")), QStringLiteral("R%1").arg(i));
    }
    EXPECT_EQ(grid.FooterText(QStringLiteral("v")), QString::number(sum, 'f', 2));
    EXPECT_EQ(grid.FooterText(QStringLiteral("label")), QStringLiteral("合计"));

    // A column without a sum: a figure stands right, a text stays left.
    SheetGrid plain;
    plain.SetColumns({SheetGrid::Column{QStringLiteral("v"), QStringLiteral("值")}});
    plain.Fill(rows, false);
    const auto right = [&plain](int row) { return (plain.Cell(row, 0).alignment & Qt::AlignRight) != 0; };
    EXPECT_TRUE(right(0));
    EXPECT_TRUE(right(1));
    EXPECT_TRUE(right(2));
    EXPECT_FALSE(right(3));
    EXPECT_FALSE(right(4));
}
