#include "CommonWiring.h"

#include "core/sys/DbLock.h"
#include "core/sys/TAccessDB.h"
#include "core/sys/TDBHelper.h"
#include "TDMSys.h"
#include "Tdm_Common.h"

#include <QScopeGuard>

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
    const QString tag = QStringLiteral("压缩数据库");
    DbLock &lock = sys.DBLock();
    if (offThread) {
        // Another thread's work may hold the lock for seconds (a
        // recalculation, an upload): it is waited for off this thread, the
        // window turning, and taken here once free (taken again by another
        // meanwhile, it is waited for again).
        while (!lock.TryAcquire(tag))
            offThread([&lock, &tag] {
                lock.Acquire(tag);
                lock.Release(tag);
            });
    } else {
        lock.Acquire(tag);
    }
    const auto release = qScopeGuard([&lock, &tag] { lock.Release(tag); });
    // Closing the last connection copies the journal back into the file,
    // seconds on a large shop with nothing shown: done first, off this
    // thread, under the lock so that no other work fills the journal again.
    if (offThread)
        offThread([&file] { TAccessDB::CopyJournalBack(file); });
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
