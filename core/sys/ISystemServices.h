#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What the common services module asks of the system module: the log, the
// business clock, the system values by name, the database lock and this
// workstation's serial number. TDMSys is the one the program runs with; a
// test hands the common module its own.
class ISystemServices
{
public:
    virtual ~ISystemServices() = default;

    // Level 2 always writes; other levels only while the log is switched on.
    virtual void WriteLog(const QString &text, int level) = 0;
    virtual QDateTime GetNowForCommon() = 0;
    // ShopName, ShopPhone, ShopAddress, CurrentOptPersID,
    // CurrentOperatePersionName, CurrentStationID; '' for other names.
    virtual QString GetSysInfoValue(const QString &name) = 0;
    virtual void AcquireDBLock(const QString &tag) = 0;
    virtual void ReleaseDBLock(const QString &tag) = 0;
    virtual QString GetClientSerialNumber() const = 0;
};

} // namespace quellix
