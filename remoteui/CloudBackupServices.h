#pragma once

#include <QString>

namespace quellix {

class IRunContext;
class TDM_ClientAccess;
class Tdm_OnlineBuy;

// What the cloud-backup forms use, handed in by start-up: the client-access
// exchange, the cloud transfers, and the run parameters, log and clock of
// the common services.
struct CloudBackupServices
{
    TDM_ClientAccess *clientAccess = nullptr;
    Tdm_OnlineBuy *onlineBuy = nullptr;
    IRunContext *context = nullptr;
    QString homeFolder;   // where the save dialog starts
};

} // namespace quellix
