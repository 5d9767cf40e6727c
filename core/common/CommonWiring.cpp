#include "CommonWiring.h"

#include "core/sys/TAccessDB.h"
#include "core/sys/TDBHelper.h"
#include "TDMSys.h"
#include "Tdm_Common.h"

namespace quellix {

void CommonWiring::wireCommonToSys(TDMSys &sys, Tdm_Common &common)
{
    common.DBFile = sys.ADOConnSQL().settings().databaseFile;
    common.SetConnection(&sys.ADOConnSQL());
    common.ReconnectCommonConnection();

    // Forgotten by the system module when the common module goes.
    sys.AttachCommonServices(common, common);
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

bool CommonWiring::CompactDatabase(TDMSys &sys, Tdm_Common &common, QString *why,
                                   const std::function<void(const std::function<void()> &work)> &offThread)
{
    const QString file = sys.ADOConnSQL().settings().databaseFile;
    // Closing the last connection copies the journal back into the file,
    // seconds on a large shop with nothing shown: done first, off this thread.
    if (offThread)
        offThread([&file] { TAccessDB::CopyJournalBack(file); });
    DbLockGuard guard(sys.DBLock(), QStringLiteral("压缩数据库"));
    CloseConnections(sys, common);
    bool done = false;
    try {
        QString reason;
        const auto compact = [&file, &done, &reason] { done = TAccessDB::CompactDatabase(file, {}, &reason); };
        if (offThread)
            offThread(compact);
        else
            compact();
        if (why)
            *why = reason;
    } catch (...) {
        OpenConnections(sys, common);
        throw;
    }
    OpenConnections(sys, common);
    return done;
}

} // namespace quellix
