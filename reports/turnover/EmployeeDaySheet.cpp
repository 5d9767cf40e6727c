/*
 * Makes the rows of one employee's month, a day per row, and fills them with figures. The row
 * layout is the fixed fields followed by the run-time columns, so listing and extracting must be
 * given the same columns.
 */
#include "EmployeeDaySheet.h"

#include "TurnoverFigures.h"

namespace quellix {

QStringList EmployeeDaySheet::FixedFields()
{
    return {QStringLiteral("dtmDate"),
            QStringLiteral("vhrWeek"),
            QStringLiteral("intTodayPers"),
            QStringLiteral("decTodayMoney"),
            QStringLiteral("decGainMoney"),
            QStringLiteral("intClientCount_M"),
            QStringLiteral("intClientCount_W"),
            QStringLiteral("intClientCount"),
            QStringLiteral("intSpecifyClientCount_M"),
            QStringLiteral("intSpecifyClientCount_W"),
            QStringLiteral("intSpecifyClientCount"),
            QStringLiteral("intCardCount"),
            QStringLiteral("decSufficientMoney"),
            QStringLiteral("decCardTurnoverMoney"),
            QStringLiteral("decCardGainMoney")};
}

SheetRows EmployeeDaySheet::ListDays(const QDate &month, const RunColumns &columns)
{
    QStringList fields = FixedFields();
    for (const RunColumn &c : columns.columns)
        fields << c.field;
    return ListMonthDays(month, fields);
}

void EmployeeDaySheet::Extract(SheetRows &rows, int employeeId, int billRange, const RunColumns &columns,
                               const std::function<void(int)> &step)
{
    TurnoverFigures figures(m_db);
    const int firstRunField = int(FixedFields().size());
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        SheetRowStore::RowEdit edit(rows.rows, r);
        QVariantList &row = edit.list;
        const QDate day = row.value(0).toDate();
        // The period runs from midnight to the next midnight, so it spans exactly one calendar
        // day.
        const QDateTime start(day, QTime(0, 0)), end(day.addDays(1), QTime(0, 0));
        // Date and weekday in the first two cells stay. The rest is emptied because the category
        // filling skips figures at or below 0, and an earlier employee's values would otherwise
        // remain.
        for (int i = 2; i < row.size(); ++i)
            row[i] = QVariant();
        PutEmployeeFigures(row, rows, figures.Employee(employeeId, start, end, billRange), true);
        // Default switches match the columns built for this sheet: kinds unsplit, with subtotals.
        FillEmployeeCategoryCells(figures, row, firstRunField, columns, employeeId, start, end, billRange,
                                  CategorySwitches{});
        if (step)
            step(int(r) + 1);
    }
}

} // namespace quellix
