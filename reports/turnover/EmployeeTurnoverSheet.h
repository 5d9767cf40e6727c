#pragma once

#include "CategoryColumns.h"

#include "core/data/SheetRows.h"

#include <QDate>

#include <functional>

namespace quellix {

class DbConnection;
class ICommissionCalc;

// The employee settings the month's turnover commission is calculated by.
struct TurnoverGainSwitches
{
    int calcMode = 1;
    bool byItemKind = false;
    bool bandByBand = false;
    bool designationSplit = false;
    bool billKindSplit = false;
    bool tieredByCategory = false;
    bool cardTurnover = false;
};

// A period of the summary: [start, end) and its text above the grid.
struct SheetPeriod
{
    QDateTime start;
    QDateTime end;
    QString text;
};

// "员工每天业绩提成汇总表" / "员工每月业绩提成汇总表": every employee's
// turnover, customers, commission and card figures of a day, a month (from
// its first day) or a range of days, with the run-time category columns
// after the fixed ones.
class EmployeeTurnoverSheet
{
public:
    EmployeeTurnoverSheet(DbConnection &db, ICommissionCalc &commission) : m_db(db), m_commission(commission) {}

    // The fixed fields (the hidden ones last), in grid order.
    static QStringList FixedFields();
    // The figures an SMS reads, an empty value read as 0.
    static QStringList ZeroReadFields();

    static SheetPeriod DayPeriod(const QDate &day);
    // The month "yyyy-MM" from its first day (1-31): a day the month lacks
    // becomes its last day, and so does the end's.
    static SheetPeriod MonthPeriod(const QString &month, int firstDay);
    // Raises "统计日期段的结束日期不能小于开始日期" when end < start.
    static SheetPeriod RangePeriod(const QDate &start, const QDate &end);

    // Every employee not deleted, by code, without figures.
    SheetRows ListEmployees(const RunColumns &columns);

    // Fills the given rows (those the job filter shows); with `gain` set,
    // also the month's turnover commission. `step` is told each row done.
    // Raises on a failure, the rows filled so far kept.
    void Extract(SheetRows &rows, const std::vector<std::size_t> &which, const SheetPeriod &period, int billRange,
                 const RunColumns &columns, const CategorySwitches &switches, const TurnoverGainSwitches *gain,
                 const std::function<void(int done)> &step = {});

private:
    DbConnection &m_db;
    ICommissionCalc &m_commission;
};

} // namespace quellix
