#pragma once

#include <QString>

namespace quellix {

// What the wage sheet needs of the rest of the program: the attendance
// method, the shop's name, the front-desk report menu, the database backup
// of the first-use setting and the turnover bands. Start-up implements it.
class IWageSheetHost
{
public:
    virtual ~IWageSheetHost() = default;

    // True for shift classes and roster, false for check-work records.
    virtual bool ShiftAttendance() = 0;
    virtual QString ShopName() = 0;
    // Runs the front-desk report menu; false with the refusal text.
    virtual bool RunReports(QString &message) = 0;
    // Backs the database up before the start month is set; false when it failed.
    virtual bool BackupBeforeStartPeriod() = 0;
    // Rebuilds the turnover bands the commission reads.
    virtual void LoadTurnoverGainSections() = 0;
};

} // namespace quellix
