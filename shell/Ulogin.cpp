#include "Ulogin.h"

#include "TDM_Model_SysUser.h"
#include "ShellServices.h"
#include "Tloginfrm.h"
#include "core/sys/TDMSys.h"

namespace quellix {

bool Ulogin::Login(TDMSys &sys, const ShellServices &services, QWidget *parent)
{
    if (sys.ShopID() == 0)
        return false;
    Tloginfrm dialog(sys, services, parent);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // However the dialog was left, whoever was logged in is no longer: the
    // program ends next, as after "退 出".
    sys.SetUserLoggedOff();
    return false;
}

bool Ulogin::StartupLogin(TDMSys &sys, const ShellServices &services, QWidget *parent)
{
    if (sys.ShopID() == 0)
        return false;
    const QString lone = sys.GetSingleUserNoPassword();
    if (lone.isEmpty())
        return Login(sys, services, parent);
    // The lone user without a password used to get in unseen; now he is
    // asked to set a password first (the OK handler does that for an empty
    // password), and only the set-password dialog is shown.
    Tloginfrm dialog(sys, services, parent);
    dialog.SelectUser(services.sysUser.ActiveUserId(lone).value_or(0));
    dialog.ImgOKClick();
    if (dialog.result() == QDialog::Accepted)
        return true;
    // Setting the password was cancelled: the ordinary log-in follows.
    return Login(sys, services, parent);
}

} // namespace quellix
