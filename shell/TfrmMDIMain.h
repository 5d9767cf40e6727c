#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

class QLabel;
class QToolBar;

namespace quellix {

class TDMSys;
class TDM_Thread;
class TdmSystemWin;
class TfrmNavigation2015;
struct DeskServices;
struct ShellServices;

// The main window: the frame the user works in after logging in. It runs the
// log-in on its first show, refuses a clock turned back behind the last use,
// builds the tool bar from the dispatcher's menu, keeps the clock and the
// one-shot timers of the shell, tells the notifications whether it is the
// active face, and guards closing with the close dialog and the automatic
// backup.
class TfrmMDIMain : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMDIMain(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, QWidget *parent = nullptr);
    ~TfrmMDIMain() override;

    void ApplyIdentity();
    // Run when the work begins after the log-in: the start-up benchmark's
    // own build of the program stops its clock there.
    Hook<void()> OnWorkStarted{"TfrmMDIMain::OnWorkStarted", HookUse::Listener};
    void BuildToolBar();
    // Creates the fingerprint control; fingerprints are simply unavailable
    // when there is no device.
    void CreateFingerprintControl() {}
    void FormActivate();
    void FormDeactivate();
    // What the first show does; public so tests can run it without a screen.
    // A step that fails is told, with the log-in again or the program's end
    // to choose: the window is never left without its work.
    void StartWork();
    void tmrNowTimeTimer();
    // Downloads the shop's details from the chain's server into the shop's
    // record, behind the wait text, and shows the name in the status pane;
    // run after the shop's account was entered (at this start or later).
    void DownloadShopDetails(QWidget *parent);
    // Closes without the close question (the program ends), as after a
    // change that takes effect only at the next start.
    void CloseWithoutQuery()
    {
        m_mayClose = true;
        close();
    }
    // True from the moment closing is confirmed.
    bool Closing() const { return m_closing; }

    bool OnlyMainFacePopupMsg = true;
    // The navigation page: sections, functions, reports, tool bar and desk.
    TfrmNavigation2015 *Navigation() const { return m_navigation; }

    QToolBar *FmMenu1 = nullptr;
    QTimer tmrNowTime, tmrSystemInfo, tmrClientBasicInfo, tmr_OPNavigation, tmrCheckPromptIntegrateSync;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The constructor's steps, in the order the window needs them.
    void createMenuBar();
    void createNavigation();
    void createStatusPanels();
    void createTimers();
    void FormClose();
    void beginWork();
    // Once closing is confirmed nothing periodic runs any more: the close's
    // backup shuts the database while its wait turns the event loop.
    void stopTimers();
    void refreshStatusTexts();
    // Keeps the window with its frame at least 1024 x 768, yet never larger
    // than the screen's free area, so title bar and status bar stay in view.
    void fitMinimumSizeToScreen();

    TDMSys &m_sys;
    TdmSystemWin &m_systemWin;
    ShellServices &m_services;
    TfrmNavigation2015 *m_navigation = nullptr;
    QLabel *m_panelShop = nullptr;
    QLabel *m_panelUser = nullptr;
    QLabel *m_panelTime = nullptr;
    QLabel *m_panelSupport = nullptr;
    QLabel *m_panelVersion = nullptr;
    bool m_started = false;
    bool m_mayClose = false;
    bool m_closing = false;
};

} // namespace quellix
