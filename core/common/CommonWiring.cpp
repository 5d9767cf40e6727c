#include "CommonWiring.h"

#include "core/sys/DbLock.h"
#include "core/sys/TAccessDB.h"
#include "core/sys/TDBHelper.h"
#include "TDMSys.h"
#include "Tdm_Common.h"

#include <QScopeGuard>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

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
    // Another thread's work may hold the lock for seconds (a recalculation,
    // an upload). With a wait window the lock is taken and held for the
    // compaction by a thread of its own, waited for with the window
    // turning; without one, here.
    std::mutex finishing;
    std::condition_variable finished;
    bool over = false;
    std::promise<void> taken;
    std::thread holder;
    const auto release = qScopeGuard([&] {
        if (!holder.joinable()) {
            lock.Release(tag);
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(finishing);
            over = true;
        }
        finished.notify_all();
        holder.join();
    });
    if (offThread) {
        std::future<void> held = taken.get_future();
        holder = std::thread([&] {
            lock.Acquire(tag);
            taken.set_value();
            std::unique_lock<std::mutex> hold(finishing);
            finished.wait(hold, [&over] { return over; });
            lock.Release(tag);
        });
        // Closing the last connection copies the journal back into the
        // file, seconds on a large shop with nothing shown: done first, in
        // the same wait, under the lock so that no other work fills the
        // journal again.
        offThread([&held, &file] {
            held.wait();
            TAccessDB::CopyJournalBack(file);
        });
    } else {
        lock.Acquire(tag);
    }
    CloseConnections(sys, common);
    bool compacted = false;
    try {
        QString reason;
        const auto compact = [&file, &compacted, &reason] { compacted = TAccessDB::CompactDatabase(file, {}, &reason); };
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
    return compacted;
}

} // namespace quellix
