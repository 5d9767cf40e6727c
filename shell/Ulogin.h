#pragma once

class QWidget;

namespace quellix {

class TDMSys;
struct ShellServices;

// The two ways into the log-in: at start (a lone user without a password
// goes straight to setting one) and the re-login of the navigation page.
class Ulogin
{
public:
    Ulogin() = delete;
    // True when somebody logged in; false without a shop number.
    static bool StartupLogin(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
    static bool Login(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
};

} // namespace quellix
