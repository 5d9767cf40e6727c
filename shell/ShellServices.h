#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
class TDM_Model_SysUser;
class FingerprintReader;
class Tdm_Common;
class TDMSysUpgrade;
class RuntimeParamServices;
class TDM_Thread;
class IUserEnrollment;
class IClientAccess;
class IShellClosingNeighbours;
class IShellSessionNeighbours;
struct DeskServices;
class IShopServerAccount;
class IShopDetailsSource;

// What the shell's forms use beyond the system module: the long-lived
// modules start-up built (tests build their own) and the interfaces through
// which the shell reaches modules of other folders it must not compile
// against. Every module is a reference, so a set made without one does not
// compile. It is handed to each form that needs it; nothing reaches it
// through a global.
struct ShellServices
{
    TDMSys &sys;
    TDMBasicDataPurview &purview;
    TDM_Model_SysUser &sysUser;
    FingerprintReader &fingerprint;
    // Run parameters, the connections closed and opened together.
    Tdm_Common &common;
    // The program upgraders (busy while installing, quiet by setting).
    TDMSysUpgrade &upgrade;
    // What the settings form reaches in modules the shell does not link.
    RuntimeParamServices &settings;
    // The background workers and the screens of other folders the desk opens.
    TDM_Thread &thread;
    DeskServices &desk;
    // The fingerprint module's enrolment session and capture dialog.
    IUserEnrollment &userEnrollment;
    // The client-access exchange that brings the server time, and the
    // messages it holds.
    IClientAccess &clientAccess;
    // The other folders' modules the session and the closing reach.
    IShellSessionNeighbours &session;
    IShellClosingNeighbours &closing;

    // The shop's account on the chain server, which the shop form enters;
    // set by the program once the remote services exist (none in tests that
    // do not enter it).
    IShopServerAccount *shopServerAccount = nullptr;
    // The shop's details the chain's server keeps, which the main window
    // downloads into the shop's record once the shop's account was entered
    // (none in tests that do not download them).
    IShopDetailsSource *shopDetails = nullptr;
    // Whether the shop's account was entered at this start, before the
    // log-in (a new home's first start).
    std::function<bool()> ShopSetUpThisRun{};
    // Told, by the main window while it is up, when the shop's account was
    // entered later (the shop form's "服务端账户..."): it downloads the
    // shop's details over the parent.
    std::function<void(QWidget *parent)> ShopAccountKept{};

    // Ends the program (the event loop returns); tests note the end instead.
    std::function<void()> Terminate = &ShellServices::ExitEventLoop;
    // Told when the log-in window is up or its OK is handled: the program
    // starts its background workers then; nothing is told while it is empty.
    std::function<void()> LoginStarted{};

    // The two waits for the server time at log-in (tests shorten them).
    int ServerTimeFirstWaitMs = 1000;
    int ServerTimeSecondWaitMs = 2000;
    // Waits after a failed log-in, in place of the dialog's own wait (tests
    // note the time instead of spending it); empty, the dialog waits itself.
    std::function<void(int milliseconds)> LoginFailureWait{};

    // A run parameter of the common services.
    QString RunParam(const QString &name, const QString &defaultValue) const;

    // Returns from the program's event loop.
    static void ExitEventLoop();
};

} // namespace quellix
