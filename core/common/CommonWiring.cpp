#include "CommonWiring.h"

#include "TAccessDB.h"
#include "TDBHelper.h"
#include "TDMSys.h"
#include "Tdm_Common.h"

namespace quellix {

void CommonWiring::wireCommonToSys(TDMSys &sys, Tdm_Common &common)
{
    common.OnLog = [&sys](const QString &text, int level) { sys.WriteLog(text, level); };
    common.OnGetNow = [&sys] { return sys.GetNowForCommon(); };
    common.OnGetSysInfo = [&sys](const QString &name) { return sys.GetSysInfoValue(name); };
    common.OnAcquireDBLock = [&sys](const QString &tag) { sys.AcquireDBLock(tag); };
    common.OnReleaseDBLock = [&sys](const QString &tag) { sys.ReleaseDBLock(tag); };
    common.OnGetSerialNumber = [&sys] { return sys.ClientSerialNumber; };
    common.DBFile = sys.ADOConnSQL().settings().databaseFile;
    common.DBPassword = TDBHelper::GetDBPassword();
    common.SetConnection(&sys.ADOConnSQL());
    common.ReconnectCommonConnection();

    sys.RunParameterSource = [&common](const QString &name, const QString &defaultValue) {
        return common.GetRunParam(name, defaultValue);
    };
    sys.ExtraPayModeNameSource = [&common](int payMode) { return common.ExtraPayModeName(payMode); };
    common.LoadExtraPayModes();
}

void CommonWiring::CloseConnections(TDMSys &sys, Tdm_Common &common)
{
    common.CloseAllConnections();
    sys.CloseConnections();
}

void CommonWiring::OpenConnections(TDMSys &sys, Tdm_Common &common)
{
    sys.OpenConnections();
    common.OpenAllConnections();
}

bool CommonWiring::CompactDatabase(TDMSys &sys, Tdm_Common &common)
{
    DbLockGuard guard(sys.DBLock(), QStringLiteral("CompactDatabase"));
    const QString file = sys.ADOConnSQL().settings().databaseFile;
    CloseConnections(sys, common);
    bool done = false;
    try {
        done = TAccessDB::CompactDatabase(file);
    } catch (...) {
        OpenConnections(sys, common);
        throw;
    }
    OpenConnections(sys, common);
    return done;
}

} // namespace quellix
