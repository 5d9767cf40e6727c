#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The commission recorded for card issues and deposits, one row per person
// and operation: the lists of the review sheet, the validity of a row and
// the rows an operation's re-split starts from.
class CardOperateGainRecords
{
public:
    struct Filter
    {
        bool allTime = true;
        QDate startDate;
        QDate endDate;        // included
        int gainKind = 0;     // 0 all, 1 card issue, 2 deposit
        int employeeId = 0;   // 0 all
        int validity = 0;     // 0 all, 1 valid, 2 invalid
        bool onlyWithGain = true;
    };

    explicit CardOperateGainRecords(DbConnection &db);

    // Commission rows with vhrEmployeeName and the operation's dtmBillDate,
    // newest dtmTime first.
    SheetRows FetchGains(const Filter &filter);
    // Card operations of the period and kind (of the employee when one is
    // chosen), newest first.
    SheetRows FetchOperations(const Filter &filter);
    // Writes the row's validity; answers the business day of its operation
    // (none when the operation is not found), for the day figures to redo.
    std::optional<QDate> SetValid(int gainId, bool valid);
    // The business day of an operation, none when it is not recorded.
    std::optional<QDate> OperationDay(int operationId);
    // The operation's commission rows as the split frame reads them.
    QStringList PersonValues(int operationId);
    // Runs `write` (which adds the operation's rows) in one transaction,
    // first deleting the rows the operation had when `replace` is set: a
    // failure leaves the old rows as they were.
    static void WriteGains(Tdm_DAO &dao, int recordId, bool replace, const std::function<void()> &write);

private:
    DbConnection &m_db;
};

} // namespace quellix
