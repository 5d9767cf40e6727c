#include "Ulogin.h"

#include "TDMSys.h"
#include "Tloginfrm.h"

#include <QSqlQuery>

namespace quellix {

bool Ulogin::Login(TDMSys &sys, QWidget *parent)
{
    if (sys.ShopID == 0)
        return false;
    Tloginfrm dialog(sys, parent);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // However the dialog was left, whoever was logged in is no longer: the
    // program ends next, as after "退 出".
    sys.SetUserLoggedOff();
    return false;
}

bool Ulogin::StartupLogin(TDMSys &sys, QWidget *parent)
{
    if (sys.ShopID == 0)
        return false;
    const QString lone = sys.GetSingleUserNoPassword();
    if (lone.isEmpty())
        return Login(sys, parent);
    // The lone user without a password used to get in unseen; now he is
    // asked to set a password first (the OK handler does that for an empty
    // password), and only the set-password dialog is shown.
    Tloginfrm dialog(sys, parent);
    const QVariant id = sys.ADOConnSQL().scalar(
        QStringLiteral("select intID from BasicData_SysUser where bitIsStoped=0 and vhrName=?"), {lone});
    dialog.SelectUser(id.toInt());
    dialog.ImgOKClick();
    if (dialog.result() == QDialog::Accepted)
        return true;
    // Setting the password was cancelled: the ordinary log-in follows.
    return Login(sys, parent);
}

} // namespace quellix
