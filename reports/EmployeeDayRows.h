#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace quellix {

class DbConnection;

// One day's new rows of the two employee day tables, Empl_DayItemTurnover
// and Empl_DayTurnoverTotal, summed from one reading of the day's serving
// rows. The groupings (per line and employee, per kind of guest and
// designation) are made here instead of by SQLite sorting every serving row
// once per grouping; every sum adds the same values in the same order as
// the statement that did it in SQL, so the tables keep their figures to the
// last bit. The card-operation parts stay small statements.
class EmployeeDayRows
{
public:
    // [start, end) within the one day `day` (the date text the rows carry).
    // The rows of each table asked for (not null) are appended, in the
    // order of the tables' column lists (kEmployeeItemColumns and
    // kEmployeeTotalColumns of the rebuilds), with its upload mark.
    static void Read(DbConnection &db, const QString &start, const QString &end, const QString &day, const QVariant &itemMark,
                     const QVariant &totalMark, QList<QVariantList> *items, QList<QVariantList> *totals);
};

} // namespace quellix
