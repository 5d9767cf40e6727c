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
class Tdm_Common;
class TDMSysUpgrade;

// The long-lived modules the shell's forms use, published by start-up (tests
// publish their own), and the slots through which the shell reaches modules
// of other folders that it must not compile against. Start-up fills each slot
// with the real module's routine, or leaves the stand-in of
// ShellNeighboursPending where the module is not built yet. The common
// services and the upgraders are core modules the shell uses directly.
class ShellGlobals
{
public:
    static ShellGlobals &instance();

    TDMSys *sys = nullptr;
    TDMBasicDataPurview *purview = nullptr;
    TDM_Model_SysUser *sysUser = nullptr;
    TdmSystemWin *systemWin = nullptr;
    FingerprintReader *fingerprint = nullptr;
    // Run parameters, the connections closed and opened together.
    Tdm_Common *common = nullptr;
    // The program upgraders (function 725, busy while installing).
    TDMSysUpgrade *upgrade = nullptr;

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
    // True while a program upgrader is at work (closing then asks nothing).
    std::function<bool()> UpgraderBusy;
    // Messages waiting from the client-access exchange.
    std::function<int()> ClientAccessMessageCount;
    // Ends the program (the event loop returns).
    std::function<void()> Terminate;

    // The two waits for the server time at log-in (tests shorten them).
    int ServerTimeFirstWaitMs = 1000;
    int ServerTimeSecondWaitMs = 2000;
    // Waits after a failed log-in, in place of the dialog's own wait (tests
    // note the time instead of spending it).
    std::function<void(int milliseconds)> LoginFailureWait;

    // A run parameter of the common services; the default while none is published.
    QString RunParam(const QString &name, const QString &defaultValue) const;

    // Clears everything (tests).
    void Reset();
};

} // namespace quellix
