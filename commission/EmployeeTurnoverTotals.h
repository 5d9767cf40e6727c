#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// The employees' turnover over a period, summed from the day tables the
// back-calculation keeps: the combined figures per employee and the figures
// per employee and item.
class EmployeeTurnoverTotals
{
public:
    struct Period
    {
        bool allTime = false;
        QDate startDate;
        QDate endDate; // included
    };

    // ---- the combined figures ------------------------------------------------
    // How the sales figures are folded: off folds the card-bill (`_2`), the
    // designated or the male figures into their twins.
    struct Switches
    {
        bool card = false;
        bool designated = false;
        bool sex = false;
    };
    // "card;designated;sex", each "1" or "0"; what is missing or malformed is off.
    static Switches ParseSwitches(const QString &param);
    static QString SwitchesParam(const Switches &s);

    // The stored columns of the sales figures, in grid order; each shows as
    // its twin: the name without its type prefix, led by "_".
    static QStringList SalesColumns();
    static QString TwinOf(const QString &column);
    // The card columns, shown as they are.
    static QStringList CardColumns();
    // The twin's title and whether it shows, by the switches.
    static QString TwinTitle(const QString &twin, const Switches &s);
    static bool TwinShown(const QString &twin, const Switches &s);

    // One row per employee with day rows in the period (job 0: all): intID,
    // vhrCode, vhrName, every sales and card column summed.
    SheetRows FetchCombined(const Period &period, int jobId);
    // Adds the twins to `rows`, folded by the switches.
    static void Fold(SheetRows &rows, const Switches &s);

    // ---- the figures per item ------------------------------------------------
    struct ItemFilter
    {
        Period period;
        int jobId = 0;
        int itemKind = 1;    // 1 service items, 2 products
        int categoryId = 0;  // 0 any
    };
    struct ItemSums
    {
        // walk-in male, walk-in female, designated male, designated female
        double bills[4] = {0, 0, 0, 0};
        double amounts[4] = {0, 0, 0, 0};
        double turnover = 0;   // walk-in
        double turnoverS = 0;  // designated
        double gain = 0;
    };
    struct ItemSheet
    {
        SheetRows items; // intID, vhrCode, vhrName, vhrCateName
        QHash<QPair<int, int>, ItemSums> sums; // (employee, item)
    };
    struct Employee
    {
        int id = 0;
        QString name;
    };
    // The employees of the job that are not deleted, in table order.
    QList<Employee> JobEmployees(int jobId);
    ItemSheet FetchItems(const ItemFilter &filter);

    // How the guest and turnover figures of one employee show.
    struct ItemOptions
    {
        bool sexSplit = false;
        bool designatedSplit = true;
        bool countBills = true; // false: the sum of the item quantities
    };
    struct ItemColumn
    {
        QString field;
        QString title;
        bool count = false;
    };
    // The columns of one employee, in grid order.
    static QList<ItemColumn> ItemColumns(const Employee &e, const ItemOptions &o);
    // The values of those columns for sums, in the same order.
    static QList<double> ItemValues(const ItemSums &sums, const ItemOptions &o);

    explicit EmployeeTurnoverTotals(DbConnection &db);

private:
    DbConnection &m_db;
};

} // namespace quellix
