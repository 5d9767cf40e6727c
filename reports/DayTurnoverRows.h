#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace quellix {

class DbConnection;

// One day's new rows of the day tables summed from the sale bills:
// Empl_DayItemTurnover, Empl_DayTurnoverTotal and Item_DayTurnover, from one
// reading of the day's lines and serving rows. The groupings (per line and
// employee, per kind of guest and designation, per kind of line) are made
// here instead of by SQLite sorting every serving row once per grouping and
// reading the lines once per table; every sum adds the same values in the
// same order as the statements that did it in SQL, so the tables keep their
// figures to the last bit. The card-operation parts stay small statements.
class DayTurnoverRows
{
public:
    // The tables asked for (a list to append to; null: not asked for), each
    // with its upload mark. The rows follow the column lists of the
    // rebuilds (kEmployeeItemColumns, kEmployeeTotalColumns, kItemColumns).
    struct Tables
    {
        QList<QVariantList> *employeeItems = nullptr;    // Empl_DayItemTurnover
        QList<QVariantList> *employeeTotals = nullptr;   // Empl_DayTurnoverTotal
        QList<QVariantList> *items = nullptr;            // Item_DayTurnover
        QVariant employeeItemMark, employeeTotalMark, itemMark;
    };

    // [start, end) within the one day `day` (the date text the rows carry).
    static void Read(DbConnection &db, const QString &start, const QString &end, const QString &day, const Tables &tables);
};

} // namespace quellix
