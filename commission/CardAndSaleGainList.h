#pragma once

#include "core/data/SheetRows.h"

#include <QDate>

namespace quellix {

class DbConnection;

// Every commission an employee earned in a period, whatever its source: the
// commission of sale lines and of card issues and deposits, in one list by
// business date.
class CardAndSaleGainList
{
public:
    // The scope codes of "统计范围": 0 all, -1 sale lines, -2 card rows, 1
    // services, 2 products, 3 card issues, 4 deposits.
    struct Filter
    {
        bool allTime = false;
        QDate startDate;
        QDate endDate;      // included
        int jobId = 0;      // 0 all; dropped when an employee is chosen
        int employeeId = 0; // 0 all
        int scope = 0;
        bool onlyWithMoney = true;
    };

    explicit CardAndSaleGainList(DbConnection &db);

    // intCate, intID, vhrBillCode, vhrAddCode, vhrEmployeeName, vhrCardNo,
    // dtmBillDate, intType, vhrItemName, decGainMoney, decBaseMoney,
    // decGainRate, decGainValue, decAmount.
    SheetRows Fetch(const Filter &filter);

private:
    DbConnection &m_db;
};

} // namespace quellix
