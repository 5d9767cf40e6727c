#pragma once

#include "core/data/SheetRows.h"
#include "data_access/PickList.h"

#include <QDate>

namespace quellix {

class DbConnection;

// "员工业绩汇总表": one employee's sales of a range of days, one row per
// item with bills, quantity, turnover and commission (card issues -1 and
// deposits -2 as rows of their own when asked), and the totals beside.
class EmployeeSaleSummary
{
public:
    struct Totals
    {
        double serviceTurnover = 0;
        double productTurnover = 0;
        int designatedBills = 0;
        double designatedTurnover = 0;
        int walkInBills = 0;
        double walkInTurnover = 0;
        int bills = 0;
        double turnover = 0;
        double gain = 0;     // bills' + card issues' + deposits'
        double amount = 0;   // quantity of items and products
        QVariant cardIssueGain;  // empty when there is no card-issue row
        QVariant depositGain;
        double billGain = 0;
    };
    struct Result
    {
        // intBillID, intItemID, vhrItemName, intBillCount, decAmount,
        // decTurnoverMoney, decGainMoney.
        SheetRows items;
        Totals totals;
    };

    explicit EmployeeSaleSummary(DbConnection &db) : m_db(db) {}

    // Settled bills (intIsAccount 1), not voided, by the day of the fill
    // date; the statistics flag is not looked at.
    Result Query(int employeeId, const QDate &from, const QDate &to, bool cardRows);

    static QStringList Fields();
    // The employees neither deleted nor gone, by code and name.
    void Employees(PickList &list);

private:
    DbConnection &m_db;
};

} // namespace quellix
