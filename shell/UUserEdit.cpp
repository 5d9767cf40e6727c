#include "UUserEdit.h"

#include "ShellGlobals.h"
#include "TDMBasicDataPurview.h"
#include "TDMSys.h"
#include "TfrmSysUserEdit.h"
#include "UnitPswDlg.h"

namespace quellix {

void UUserEdit::ShowUserEdit(TDMSys &sys, QWidget *parent)
{
    if (sys.CurrentUserID.isEmpty())
        return;
    if (!sys.CurrentUserPassword.isEmpty() && !UnitPswDlg::ConfirmUserPassword(sys, parent))
        return;
    TDMBasicDataPurview fallback(sys);
    TDMBasicDataPurview *purview = ShellGlobals::instance().purview ? ShellGlobals::instance().purview : &fallback;
    TfrmSysUserEdit editor(sys, *purview, TfrmSysUserEdit::OwnData, sys.CurrentUserID.toInt(), false, parent);
    editor.exec();
    // The password held for the session changes only with a saved one.
    if (editor.Saved())
        sys.CurrentUserPassword = sys.ADOConnSQL()
                                      .scalar(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=?"),
                                              {sys.CurrentUserID.toInt()}, QString())
                                      .toString();
}

} // namespace quellix
