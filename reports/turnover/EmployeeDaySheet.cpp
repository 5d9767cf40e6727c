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

QString EmployeeDaySheet::WeekdayText(const QDate &day)
{
    static const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("日")};
    return names.value(day.dayOfWeek() - 1);
}

SheetRows EmployeeDaySheet::ListDays(const QDate &month, const RunColumns &columns)
{
    SheetRows rows;
    rows.fields = FixedFields();
    for (const RunColumn &c : columns.columns)
        rows.fields << c.field;
    const QDate first(month.year(), month.month(), 1);
    for (QDate d = first; d < first.addMonths(1); d = d.addDays(1)) {
        QVariantList row;
        row.resize(rows.fields.size());
        row[0] = d;
        row[1] = WeekdayText(d);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

void EmployeeDaySheet::Extract(SheetRows &rows, int employeeId, int billRange, const RunColumns &columns,
                               const std::function<void(int)> &step)
{
    TurnoverFigures figures(m_db);
    const int firstRunField = int(FixedFields().size());
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        QVariantList &row = rows.rows[r];
        const QDate day = row.value(0).toDate();
        const QDateTime start(day, QTime(0, 0)), end(day.addDays(1), QTime(0, 0));
        for (int i = 2; i < row.size(); ++i)
            row[i] = QVariant();
        const EmployeeFigures f = figures.Employee(employeeId, start, end, billRange);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intTodayPers")), f.customers, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("decTodayMoney")), f.firstShareTurnover);
        PutPositive(row, rows.fieldIndex(QStringLiteral("decGainMoney")), f.gain);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intClientCount_M")), f.walkInMen, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intClientCount_W")), f.walkInWomen, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intClientCount")), f.walkIn, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intSpecifyClientCount_M")), f.designatedMen, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intSpecifyClientCount_W")), f.designatedWomen, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intSpecifyClientCount")), f.designated, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("intCardCount")), f.cardIssues, true);
        PutPositive(row, rows.fieldIndex(QStringLiteral("decSufficientMoney")), f.depositAmount);
        PutPositive(row, rows.fieldIndex(QStringLiteral("decCardTurnoverMoney")), f.cardTurnover);
        PutPositive(row, rows.fieldIndex(QStringLiteral("decCardGainMoney")), f.cardGain);
        FillEmployeeCategoryCells(figures, row, firstRunField, columns, employeeId, start, end, billRange,
                                  CategorySwitches{});
        if (step)
            step(int(r) + 1);
    }
}

} // namespace quellix
