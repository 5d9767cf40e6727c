#pragma once

#include "CategoryColumns.h"

#include "core/data/SheetRows.h"

#include <QDate>

#include <functional>

namespace quellix {

class DbConnection;

// "员工每天业绩对比表": one employee's figures for every day of a month,
// with the run-time category columns after the fixed ones.
class EmployeeDaySheet
{
public:
    explicit EmployeeDaySheet(DbConnection &db) : m_db(db) {}

    // The fixed fields, in grid order.
    static QStringList FixedFields();
    // One row per day of the month without figures: the fixed fields, then
    // the run-time ones.
    static SheetRows ListDays(const QDate &month, const RunColumns &columns);

    // Fills every day; `step` is told each day done. Raises on a query
    // failure, the days filled so far kept.
    void Extract(SheetRows &rows, int employeeId, int billRange, const RunColumns &columns,
                 const std::function<void(int done)> &step = {});

private:
    DbConnection &m_db;
};

} // namespace quellix
