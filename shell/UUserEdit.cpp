/*
 * Lets the logged-in user edit his own record: the password is confirmed first, then the editor
 * runs modally, and a save refreshes the session's copy of the password.
 */
#include "UUserEdit.h"

#include "ShellServices.h"
#include "TDMBasicDataPurview.h"
#include "TDM_Model_SysUser.h"
#include "TfrmSysUserEdit.h"
#include "UnitPswDlg.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void UUserEdit::ShowUserEdit(TDMSys &sys, const ShellServices &services, QWidget *parent)
{
    if (sys.User().ID().isEmpty())
        return;
    // A user without a stored password goes straight to the editor; a cancelled confirmation ends
    // here.
    if (!sys.User().StoredPassword().isEmpty() && !UnitPswDlg::ConfirmUserPassword(sys, services, parent))
        return;
    TDM_Model_SysUser &users = services.sysUser;
    TfrmSysUserEdit editor(sys, services.purview, users, TfrmSysUserEdit::OwnData, sys.User().ID().toInt(), false, parent);
    editor.exec();
    // The password held for the session changes only with a saved one.
    if (editor.Saved())
        sys.User().SetStoredPassword(users.StoredPassword(sys.User().ID().toInt()));
}

} // namespace quellix
