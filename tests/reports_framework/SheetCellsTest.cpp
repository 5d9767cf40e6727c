// A sheet's cells of every kind a statement or a report gives (whole
// numbers, doubles, texts that read as numbers or not, empty and typed-null
// cells, days) show, align and total in the grid as their values do.
#include "core/widgets/SheetGrid.h"
#include "reports/framework/ui/ReportCells.h"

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

// A report's date column shows a stored moment or day in its pattern; a
// text that is no moment shows as it is, a day with a time that is no time
// shows at midnight.
TEST(SheetCells, DateColumnsShowStoredMomentsInTheirPattern)
{
    const QString day = QStringLiteral("yyyy-MM-dd"), moment = QStringLiteral("yyyy-MM-dd HH:nn:ss");
    struct Case
    {
        QString format;
        QVariant value;
        QString shown;
    };
    const Case cases[] = {
        {day, QStringLiteral("2025-03-09 09:05:07"), QStringLiteral("2025-03-09")},
        {moment, QStringLiteral("2025-03-09 09:05:07"), QStringLiteral("2025-03-09 09:05:07")},
        {moment, QStringLiteral("2025-03-09 23:59:59.250"), QStringLiteral("2025-03-09 23:59:59")},
        {moment, QStringLiteral("2025-03-09"), QStringLiteral("2025-03-09 00:00:00")},
        {moment, QStringLiteral("2025-03-09 25:00:00"), QStringLiteral("2025-03-09 00:00:00")},
        {QStringLiteral("yyyy/MM/dd HH:nn"), QStringLiteral("2024-02-29 18:30:00"), QStringLiteral("2024/02/29 18:30")},
        {day, QStringLiteral("2025-02-30 10:00:00"), QStringLiteral("2025-02-30 10:00:00")},
        {day, QStringLiteral("前台"), QStringLiteral("前台")},
        {moment, QVariant(QDate(2026, 3, 9)), QStringLiteral("2026-03-09 00:00:00")},
        {moment, QVariant(QDateTime(QDate(2026, 3, 9), QTime(8, 1, 2))), QStringLiteral("2026-03-09 08:01:02")},
        {day, QVariant(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportCells::Text(c.format, c.value), c.shown) << c.value.toString().toStdString();
}
