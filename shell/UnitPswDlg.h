#pragma once

class QWidget;

namespace quellix {

class TDMSys;
struct ShellServices;

// The screen lock of the station and the confirmation of the logged-in
// user's password before he edits his own data.
class UnitPswDlg
{
public:
    UnitPswDlg() = delete;
    // Returns only once the station is unlocked (or the program ends).
    static void ShowLockDialog(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
    // True when the user proved his password or has none; false when nobody
    // is logged in or the confirmation was cancelled.
    static bool ConfirmUserPassword(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
};

} // namespace quellix
