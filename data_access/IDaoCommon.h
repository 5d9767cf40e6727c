#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quellix {

class MemTable;

// What the data access object asks of the common services module: the
// business clock, the business date of a moment, run parameters, the
// extra pay-mode table, who is working where (operator and station) and the
// log. Start-up hands the common module in; tests a fake.
class IDaoCommon
{
public:
    virtual ~IDaoCommon() = default;

    virtual QDateTime GetNow() = 0;
    virtual QDate GetBusinessDate(const QDateTime &moment) = 0;
    // The operator logged in and this workstation, written on the records.
    virtual int GetCurrentOptPersID() = 0;
    virtual int GetCurrentStationID() = 0;
    virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
    // The extra pay modes in their order (by intIndex): fields intPayMode,
    // vhrName, bitShow, bitCanSale, bitCanFund, bitCanBack.
    virtual const MemTable &PayModeExtra() = 0;
    // Appends a line to the program's log (when logging is on).
    virtual void LogText(const QString &text) = 0;
    // Appends a line that must be on record whatever the logging switch
    // says: what the cashier is told to have the administrator check.
    virtual void LogRecord(const QString &text) { LogText(text); }
};

} // namespace quellix
