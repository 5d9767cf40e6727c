#pragma once

#include "CategoryColumns.h"

#include "core/data/SheetRows.h"

#include <QDate>

#include <functional>

namespace quellix {

class DbConnection;
class MemTable;

// A pay mode the shop added (21-30), with where it may be used.
struct ExtraPayMode
{
    int mode = 0;
    QString name;
    bool show = true;
    bool sale = false;
    bool fund = false;
    bool back = false;
};

// "每天营业对比表": the shop's business of every day of a month: customers,
// turnover, how the sale bills were paid, card issues, deposits and how
// they were paid, withdrawals, service-charge deductions, member credit and
// its repayment, package sales and the run-time category columns.
class ShopDaySheet
{
public:
    explicit ShopDaySheet(DbConnection &db) : m_db(db) {}

    // The shop's extra pay modes in list order, ten at most per use.
    static QList<ExtraPayMode> ExtraModesOf(const MemTable &table);

    // The fixed columns in grid order with the shown extra pay modes after
    // the columns they follow; with the new account style off its columns
    // are left out (not made empty), and on, five titles change.
    static QList<RunColumn> FixedColumns(bool newStyle, const QList<ExtraPayMode> &extra);
    // One row per day of the month without figures: dtmDate, vhrWeek, the
    // fixed columns, then the run-time ones.
    static SheetRows ListDays(const QDate &month, const QList<RunColumn> &fixed, const RunColumns &run);

    // Fills every day; the category columns only when `categories` is on,
    // each category as a whole when `onlyTotal`. Raises on a failure.
    void Extract(SheetRows &rows, int billRange, const QList<ExtraPayMode> &extra, const RunColumns &run,
                 bool categories, bool onlyTotal, const std::function<void(int done)> &step = {});

private:
    DbConnection &m_db;
};

} // namespace quellix
