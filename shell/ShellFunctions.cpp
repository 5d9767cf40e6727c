#include "ShellFunctions.h"

#include "Exceptions.h"
#include "ShellGlobals.h"
#include "TDBHelper.h"
#include "TDMSys.h"
#include "TDMSysUpgrade.h"
#include "Tdm_Common.h"
#include "TdmSystemWin.h"
#include "TfrmClearData.h"
#include "TfrmSysUser.h"

namespace quellix {

void ShellFunctions::Register(TdmSystemWin &systemWin)
{
    systemWin.RegisterFunction(701, [](FunctionCall &call) {
        ShellGlobals &g = ShellGlobals::instance();
        TfrmSysUser form(*g.sys, *g.purview, call.readOnly, call.parent);
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(706, [&systemWin](FunctionCall &call) {
        if (systemWin.BackupDatabase(call.parent))
            call.message = QStringLiteral("数据备份成功!");
        return true;
    }, TdmSystemWin::Kind::Command);
    systemWin.RegisterFunction(712, [&systemWin](FunctionCall &call) {
        systemWin.CompactDatabase(call.parent);
        return true;
    }, TdmSystemWin::Kind::Command);
    systemWin.RegisterFunction(713, [](FunctionCall &call) {
        ShellGlobals &g = ShellGlobals::instance();
        TDMSys &sys = *g.sys;
        TfrmClearData::Services services;
        services.db = &sys.ADOConnSQL();
        services.lock = &sys.DBLock();
        services.now = sys.GetNow();
        services.databaseFile = sys.ADOConnSQL().settings().databaseFile;
        services.backupFolder = TDBHelper::GetBackupPath();
        services.zipped = g.RunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1")).trimmed().toInt() != 0;
        services.log = [&sys](const QString &text, int level) { sys.WriteLog(text, level); };
        // Right 2 may look at the dialog but not clear anything.
        services.readOnly = call.readOnly;
        TfrmClearData::ShowClearData(services, call.parent);
        return true;
    });
    systemWin.RegisterFunction(725, [](FunctionCall &) {
        TDMSysUpgrade *upgrade = ShellGlobals::instance().upgrade;
        if (!upgrade)
            throw NotYetProvided();
        upgrade->UpgraderCheckNow();
        return true;
    }, TdmSystemWin::Kind::Command);
}

} // namespace quellix
