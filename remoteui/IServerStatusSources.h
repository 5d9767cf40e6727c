#pragma once

#include <QString>

namespace quellix {

// What the server status screen reads and runs beside the remote module:
// the length of the record upload queue, the mirror's synchronisation
// stamps, the rebuild of the key map, and the program's log. Start-up
// answers it over the upload queue, the data access object and the common
// services.
class IServerStatusSources
{
public:
    virtual ~IServerStatusSources() = default;

    virtual int UploadWaitCount() = 0;
    // A system value by name ("DASTimeStamp", "DISTimeStamp").
    virtual QString SysInfo(const QString &name) = 0;
    // Runs on a thread of its own; raises on failure.
    virtual void RebuildKeyCorr() = 0;
    virtual void Log(const QString &text, int level) = 0;
};

} // namespace quellix
