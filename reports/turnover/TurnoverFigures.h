#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QDateTime>

namespace quellix {

class DbConnection;

// Which sale bills count: 0 all, 1 not paid by card ("非划卡"), 2 by card.
enum BillRange
{
    AllBills = 0,
    NotCardBills = 1,
    CardBills = 2
};

// One employee's figures over [start, end): the shares of settled bills in
// statistics, not revoked (audited or not), and the employee's card
// operation commission rows, which know no bill range.
struct EmployeeFigures
{
    int customers = 0;           // distinct bills with a share
    double firstShareTurnover = 0; // the employee's first share of each line only
    double turnover = 0;         // every share
    double serviceTurnover = 0;
    double productTurnover = 0;
    double walkInTurnover = 0;
    double designatedTurnover = 0;
    double gain = 0;             // item commission of every share
    int walkIn = 0, walkInMen = 0, walkInWomen = 0;
    int designated = 0, designatedMen = 0, designatedWomen = 0;
    int cardIssues = 0;
    double cardIssueAmount = 0;
    double depositAmount = 0;
    double cardTurnover = 0;
    double cardGain = 0;
};

// An employee's shares of one item kind (or of every kind of a statistics
// category) over a period: customers, turnover and commission, split by
// designation.
struct KindFigures
{
    int customers = 0;  // distinct bills
    double turnover = 0;
    double gain = 0;
    int walkInShares = 0, designatedShares = 0;
    double walkInTurnover = 0, designatedTurnover = 0;
};

// The queries behind the turnover sheets, over the shop's database.
class TurnoverFigures
{
public:
    explicit TurnoverFigures(DbConnection &db) : m_db(db) {}

    EmployeeFigures Employee(int employeeId, const QDateTime &start, const QDateTime &end, int billRange);
    // itemKind > 0: that kind; else category > 0: the kinds of that
    // statistics category.
    KindFigures EmployeeKind(int employeeId, int itemKind, int category, const QDateTime &start, const QDateTime &end,
                             int billRange);
    // The shop's bills and sales (discounted line totals) of a kind or
    // statistics category, as EmployeeKind chooses them.
    double ShopKind(int itemKind, int category, const QDateTime &start, const QDateTime &end, int billRange,
                    int &bills);

private:
    DbConnection &m_db;
};

// Writes a figure into a row's cell only when above 0: a sheet shows
// nothing rather than a zero.
void PutPositive(QVariantList &row, int index, double value, bool count = false);
// Writes an employee's figures into the cells of a sheet's row that has
// them: decTodayMoney the first shares' turnover or every share's.
void PutEmployeeFigures(QVariantList &row, const SheetRows &rows, const EmployeeFigures &f, bool firstSharesOnly);
// One row per day of the month, the day and its weekday ("一" ... "日") in
// the first two of `fields`, nothing else.
SheetRows ListMonthDays(const QDate &month, const QStringList &fields);
QString WeekdayText(const QDate &day);

} // namespace quellix
