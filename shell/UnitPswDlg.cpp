#include "UnitPswDlg.h"

#include "TDMSys.h"
#include "TPasswordDlg.h"

namespace quellix {

void UnitPswDlg::ShowLockDialog(TDMSys &sys, QWidget *parent)
{
    TPasswordDlg dialog(sys, TPasswordDlg::LockUse, parent);
    dialog.exec();
}

bool UnitPswDlg::ConfirmUserPassword(TDMSys &sys, QWidget *parent)
{
    if (sys.CurrentUserID.isEmpty())
        return false;
    if (sys.CurrentUserPassword.isEmpty())
        return true;
    TPasswordDlg dialog(sys, TPasswordDlg::ConfirmUse, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quellix
