/*
 * Runs TPasswordDlg modally in one of two modes, for locking or for confirming, and only the
 * confirmation reports a result.
 */
#include "UnitPswDlg.h"

#include "TPasswordDlg.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void UnitPswDlg::ShowLockDialog(TDMSys &sys, const ShellServices &services, QWidget *parent)
{
    TPasswordDlg dialog(sys, services, TPasswordDlg::LockUse, parent);
    dialog.exec();
}

bool UnitPswDlg::ConfirmUserPassword(TDMSys &sys, const ShellServices &services, QWidget *parent)
{
    if (sys.User().ID().isEmpty())
        return false;
    // With no stored password there is nothing to ask, so no dialog opens.
    if (sys.User().StoredPassword().isEmpty())
        return true;
    TPasswordDlg dialog(sys, services, TPasswordDlg::ConfirmUse, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quellix
