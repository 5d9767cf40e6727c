/*
 * Lists the employees as sheet rows, works out the period a day, month or range covers, and fills
 * chosen rows with that period's figures. Periods are a start and an exclusive end at midnight,
 * with a text for display. Extraction takes the employee from the row itself, clears its old
 * figures, then writes the general figures, the optional turnover commission and the category
 * cells. The columns and switches passed to it must be those the rows were built with.
 */
#include "EmployeeTurnoverSheet.h"
#include "commission/ICommissionCalc.h"

#include "TurnoverFigures.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

// The order matters. Extract reads the employee id from the first cell and clears everything from
// intTodayPers to decCardGainMoney, so a new figure belongs between those two. The hidden fields
// lie outside that span and survive a new extraction.
QStringList EmployeeTurnoverSheet::FixedFields()
{
    return {QStringLiteral("intEmployeeID"), QStringLiteral("vhrJob"), QStringLiteral("intTodayPers"),
            QStringLiteral("decGuestPrice"), QStringLiteral("decTodayMoney_SItem"), QStringLiteral("decTodayMoney_PItem"),
            QStringLiteral("decTodayMoney_NSpecify"), QStringLiteral("decTodayMoney_Specify"),
            QStringLiteral("decTodayMoney"), QStringLiteral("decGainMoney"), QStringLiteral("decTurnoverGainMoney"),
            QStringLiteral("intClientCount_M"), QStringLiteral("intClientCount_W"), QStringLiteral("intClientCount"),
            QStringLiteral("intSpecifyClientCount_M"), QStringLiteral("intSpecifyClientCount_W"),
            QStringLiteral("intSpecifyClientCount"), QStringLiteral("intCardCount"),
            QStringLiteral("decSufficientMoney2"), QStringLiteral("decSufficientMoney"),
            QStringLiteral("decCardTurnoverMoney"), QStringLiteral("decCardGainMoney"),
            // hidden
            QStringLiteral("intJobID"), QStringLiteral("vhrEmployeeName"), QStringLiteral("vhrEmployeeMobileCode"),
            QStringLiteral("vhrEmployeeCode")};
}

QStringList EmployeeTurnoverSheet::ZeroReadFields()
{
    return {QStringLiteral("intTodayPers"), QStringLiteral("decTodayMoney"), QStringLiteral("decTodayMoney_SItem"),
            QStringLiteral("decTodayMoney_PItem"), QStringLiteral("decCardTurnoverMoney")};
}

SheetPeriod EmployeeTurnoverSheet::DayPeriod(const QDate &day)
{
    return {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)),
            day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 日")};
}

SheetPeriod EmployeeTurnoverSheet::MonthPeriod(const QString &month, int firstDay)
{
    QDate m = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // A month text that does not parse falls back to the current month.
    if (!m.isValid())
        m = QDate::currentDate();
    // The first day is cut to the length of its month, separately for start and end. With 31,
    // 2023-02 runs from February 28 up to, but not including, March 31; with 5, 2024-03 runs from
    // March 5 to before April 5.
    const auto dayIn = [firstDay](const QDate &monthStart) {
        return QDate(monthStart.year(), monthStart.month(), std::min(firstDay, monthStart.daysInMonth()));
    };
    const QDate start = dayIn(m);
    const QDate end = dayIn(m.addMonths(1));
    QString text = month + QStringLiteral(" 月");
    if (firstDay > 1)
        text += QStringLiteral("(%1日为月首日)").arg(firstDay, 2, 10, QLatin1Char('0'));
    return {QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)), text};
}

SheetPeriod EmployeeTurnoverSheet::RangePeriod(const QDate &start, const QDate &end)
{
    // Equal days are allowed and cover that single day.
    if (end < start)
        throw Exception(QStringLiteral("统计日期段的结束日期不能小于开始日期"));
    // The end day itself is counted, so the exclusive end is the midnight after it.
    const QDate after = end.addDays(1);
    return {QDateTime(start, QTime(0, 0)), QDateTime(after, QTime(0, 0)),
            start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ~ ") +
                after.toString(QStringLiteral("yyyy-MM-dd"))};
}

SheetRows EmployeeTurnoverSheet::ListEmployees(const RunColumns &columns)
{
    SheetRows rows;
    // The field list must be complete before the rows are made: it gives their width and the
    // positions looked up by name.
    rows.fields = FixedFields();
    for (const RunColumn &c : columns.columns)
        rows.fields << c.field;
    // The left join keeps employees whose job has no entry; their job name reads as empty text.
    QSqlQuery q = m_db.query(QStringLiteral("select a.intID, a.intJobID, j.vhrName, a.vhrName, a.vhrMobile, a.vhrCode "
                                            "from Employee a left join BaseData j on j.intID=a.intJobID "
                                            "where a.bitIsDel=0 order by a.vhrCode"));
    while (q.next()) {
        QVariantList row;
        // Cells not set below stay null until Extract fills them.
        row.resize(rows.fields.size());
        row[rows.fieldIndex(QStringLiteral("intEmployeeID"))] = q.value(0).toInt();
        row[rows.fieldIndex(QStringLiteral("intJobID"))] = q.value(1).toInt();
        row[rows.fieldIndex(QStringLiteral("vhrJob"))] = q.value(2).toString();
        row[rows.fieldIndex(QStringLiteral("vhrEmployeeName"))] = q.value(3).toString();
        row[rows.fieldIndex(QStringLiteral("vhrEmployeeMobileCode"))] = q.value(4).toString();
        row[rows.fieldIndex(QStringLiteral("vhrEmployeeCode"))] = q.value(5).toString();
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

void EmployeeTurnoverSheet::Extract(SheetRows &rows, const std::vector<std::size_t> &which, const SheetPeriod &period,
                                    int billRange, const RunColumns &columns, const CategorySwitches &switches,
                                    const TurnoverGainSwitches *gain, const std::function<void(int)> &step)
{
    TurnoverFigures figures(m_db);
    const int figuresFrom = rows.fieldIndex(QStringLiteral("intTodayPers"));
    const int figuresTo = rows.fieldIndex(QStringLiteral("decCardGainMoney"));
    const int firstRunField = int(FixedFields().size());
    int done = 0;
    // Only the given row indexes are touched, and each must exist in the sheet.
    for (std::size_t r : which) {
        SheetRowStore::RowEdit edit(rows.rows, r);
        QVariantList &row = edit.list;
        // Figures are emptied first, in two stretches around the hidden fields, so that a cell the
        // new period leaves unwritten does not show the previous one's value.
        for (int i = figuresFrom; i <= figuresTo; ++i)
            row[i] = QVariant();
        for (int i = firstRunField; i < row.size(); ++i)
            row[i] = QVariant();
        const int employee = row.value(0).toInt();
        const EmployeeFigures f = figures.Employee(employee, period.start, period.end, billRange);
        PutEmployeeFigures(row, rows, f, false);
        // A null pointer skips the turnover commission, and the calculator is not called at all.
        if (gain) {
            ICommissionCalc::TurnoverGainQuery q;
            q.calcMode = gain->calcMode;
            q.employeeId = employee;
            q.start = period.start;
            q.end = period.end;
            q.perCategory = gain->byItemKind;
            q.splitByDesignation = gain->designationSplit;
            q.splitByBillKind = gain->billKindSplit;
            q.distTurnoverMode = gain->tieredByCategory;
            // These switches only pass through under the calculator's own names; the bill range
            // goes along so that the commission is asked for with the same selection as the
            // figures.
            q.billKindSelector = billRange;
            q.progressive = gain->bandByBand;
            q.includeCardTurnover = gain->cardTurnover;
            const ICommissionCalc::TurnoverGainFigures g = m_commission.EmployeeTurnoverGain(q);
            // Two parts of the commission share one cell, so they are added before the write.
            PutPositive(row, rows.fieldIndex(QStringLiteral("decTurnoverGainMoney")), g.gain + g.gainByCount);
        }
        // Every category column shown is filled: with the categories off the
        // plain item kinds' columns get their own figures, never left empty.
        FillEmployeeCategoryCells(figures, row, firstRunField, columns, employee, period.start, period.end, billRange,
                                  switches);
        // Reported after the row is complete. An exception above ends the loop, and the rows not
        // yet reached keep their earlier values.
        if (step)
            step(++done);
    }
}

} // namespace quellix
