/*
 * Builds a grid of employees or item kinds against the twelve months of a year and fills it row by
 * row. List reads the base rows and appends the month and total columns; Extract finds those
 * columns by name, so it needs rows that List has built, for the same kind. Every month of every
 * row costs one call to the DAO.
 */
#include "MonthContrastSheet.h"

#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

QString MonthContrastSheet::MonthField(int month) { return QStringLiteral("decTM_%1").arg(month); }

SheetRows MonthContrastSheet::List(Kind kind)
{
    QSqlQuery q = kind == Employees
        ? m_db.query(QStringLiteral("select intID, vhrCode, vhrName, intJobID from Employee where bitIsDel=0"))
        : m_db.query(QStringLiteral("select intID, vhrCode, vhrName, intParentID from BaseData where "
                                    "ifnull(bitIsStoped,0)=0 and intParentID in (3,4) order by intParentID, vhrCode"));
    SheetRows rows = SheetRows::Read(q);
    for (int m = 1; m <= 12; ++m)
        rows.fields << MonthField(m);
    rows.fields << QStringLiteral("decTMTotal");
    // The query gave four cells a row; the rows are widened to all 17 fields so that Extract can
    // write by index.
    rows.rows.setWidth(int(rows.fields.size()));
    return rows;
}

void MonthContrastSheet::Extract(Kind kind, SheetRows &rows, const std::vector<std::size_t> &which, int year,
                                 int itemKind, const std::function<void(int)> &step)
{
    const int first = rows.fieldIndex(MonthField(1));
    const int total = rows.fieldIndex(QStringLiteral("decTMTotal"));
    int done = 0;
    for (std::size_t r : which) {
        SheetRowStore::RowEdit edit(rows.rows, r);
        QVariantList &row = edit.list;
        const int id = row.value(0).toInt();
        double sum = 0;
        for (int m = 1; m <= 12; ++m) {
            const QDateTime start(QDate(year, m, 1), QTime(0, 0));
            // Counting on from the start carries the year over: December 2023 ends at 2024-01-01
            // 00:00.
            const QDateTime end = start.addMonths(1);
            double value = 0;
            if (kind == Employees) {
                int clients = 0;
                m_dao.GetEmployeeTurnover(id, itemKind, 0, 0, start, end, 0, clients, value);
            } else {
                int bills = 0;
                value = m_dao.GetItemKindTurnover(id, 0, start, end, 0, bills);
            }
            // Relies on List having put the months side by side: March goes to first + 2.
            row[first + m - 1] = value != 0 ? QVariant(value) : QVariant();
            sum += value;
        }
        row[total] = sum;
        if (step)
            step(++done);
    }
}

} // namespace quellix
