#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
class TDM_Model_SysUser;
class TdmSystemWin;
class FingerprintReader;

// The long-lived modules the shell's forms use, published by start-up (tests
// publish their own), and the slots through which the shell reaches modules
// of other folders that it must not compile against. Start-up fills each slot
// with the real module's routine, or leaves the stand-in of
// ShellNeighboursPending where the module is not built yet.
class ShellGlobals
{
public:
    static ShellGlobals &instance();

    TDMSys *sys = nullptr;
    TDMBasicDataPurview *purview = nullptr;
    TDM_Model_SysUser *sysUser = nullptr;
    TdmSystemWin *systemWin = nullptr;
    FingerprintReader *fingerprint = nullptr;

    // Recalculation queue: run the queued recalculations now (1 after a
    // function, 2 at closing: also stops the periodic worker).
    std::function<void(int mode)> RunQueueNow;
    // Asks whether a service-charge deduction is due.
    std::function<void()> AskServiceChargeDeduct;
    // Whether the logged-in user may confirm card-operation results (right 328).
    std::function<void(bool)> SetCardResultRight;
    // Notification popups only while the main window is the active face.
    std::function<void(bool)> SetMainFormActive;
    // The client-access exchange that brings the server time:
    // 0 not finished yet, 1 succeeded, 2 failed.
    std::function<int()> ClientAccessState;
    // Offers a full synchronisation of the mirror after log-in.
    std::function<void()> PromptIntegrateSync;
    // The manual upload form of the close dialog.
    std::function<void(QWidget *parent)> ShowManualUpload;
    // The operation wizard shown after log-in when the machine asks for it.
    std::function<void()> ShowOperationWizard;
    // Messages waiting from the client-access exchange.
    std::function<int()> ClientAccessMessageCount;
    // True while the program upgrader installs an upgrade.
    std::function<bool()> UpgraderBusy;
    // Makes the automatic backup in the folder (ending in "/") keeping
    // `keepCount` backups, named by the time; true when it was made.
    std::function<bool(const QString &folder, int keepCount, const QDateTime &time)> LogAutoBackup;
    // A run parameter by name with its default.
    std::function<QString(const QString &name, const QString &defaultValue)> GetRunParam;
    // Ends the program (the event loop returns).
    std::function<void()> Terminate;

    // The two waits for the server time at log-in (tests shorten them).
    int ServerTimeFirstWaitMs = 1000;
    int ServerTimeSecondWaitMs = 2000;

    // Clears everything (tests).
    void Reset();
};

} // namespace quellix
