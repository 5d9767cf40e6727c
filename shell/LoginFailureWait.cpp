/*
 * Makes a user wait after wrong passwords, with the counts and lengths kept by the throttle of the
 * user module. A password window calls BeforeTry ahead of the check, then Failed or Succeeded with
 * its outcome; both waits run through Serve.
 */
#include "LoginFailureWait.h"

#include "ShellServices.h"
#include "TDM_Model_SysUser.h"
#include "core/sys/TDMSys.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace quellix {

void LoginFailureWait::Serve(const ShellServices &services, QWidget *window, int milliseconds)
{
    // No wait due: the window and the cursor stay untouched.
    if (milliseconds <= 0)
        return;
    if (auto &wait = services.LoginFailureWait) {
        wait(milliseconds);
        return;
    }
    if (window)
        window->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local loop instead of a sleep keeps timers and repainting going while user input is held
    // back.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    if (window)
        window->setEnabled(true);
}

void LoginFailureWait::BeforeTry(const ShellServices &services, QWidget *window, int userId)
{
    Serve(services, window, services.sysUser.Throttle().RemainingMs(userId, services.sys.GetNow()));
}

void LoginFailureWait::Failed(const ShellServices &services, QWidget *window, int userId, const QString &name,
                              const QString &action, const QString &cause)
{
    LoginThrottle &throttle = services.sysUser.Throttle();
    // Recorded before the log line is built, so Failures already includes this try: the first
    // wrong password is logged as 1.
    const int delay = throttle.RecordFailure(userId, services.sys.GetNow());
    // The log line carries the time; what was typed is never written.
    services.sys.WriteLog(QStringLiteral("用户“%1”(%2)%3失败：%4，连续第%5次")
                               .arg(name)
                               .arg(userId)
                               .arg(action, cause)
                               .arg(throttle.Failures(userId)),
                           2);
    Serve(services, window, delay);
}

void LoginFailureWait::Succeeded(const ShellServices &services, int userId)
{
    services.sysUser.Throttle().Reset(userId);
}

} // namespace quellix
