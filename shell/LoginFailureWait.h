#pragma once

#include <QString>

class QWidget;

namespace quellix {

struct ShellServices;

// Serves the wait a user's wrong passwords earned (LoginThrottle) at any
// window that asks his password: the log-in, the authorisation prompt and
// the screen lock. The window takes no input meanwhile; tests hand in
// their own wait through the services.
class LoginFailureWait
{
public:
    LoginFailureWait() = delete;
    static void Serve(const ShellServices &services, QWidget *window, int milliseconds);
    // Serves what is left of the wait the user's last wrong password earned
    // (also across a restart) before his password is tried again.
    static void BeforeTry(const ShellServices &services, QWidget *window, int userId);
    // Counts one more wrong password of the user, logs it (`action` names
    // the window: "登录", "授权确认", "解锁", "密码提示"; `cause` what was
    // wrong; what was typed is never written) and serves the wait it earns.
    static void Failed(const ShellServices &services, QWidget *window, int userId, const QString &name,
                       const QString &action, const QString &cause = QStringLiteral("密码错误"));
    // A right password forgets the user's wrong ones.
    static void Succeeded(const ShellServices &services, int userId);
};

} // namespace quellix
