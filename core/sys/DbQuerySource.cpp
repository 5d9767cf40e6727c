#include "DbQuerySource.h"

#include "DbConnection.h"
#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quellix {

void DbQuerySource::FillRows(const QString &sql, const QVariantList &params, MemTable &rows)
{
    QSqlQuery q = m_db.query(sql, params);
    rows.fillFromQuery(q, false);
}

void DbQuerySource::FillRowsWatched(const QString &sql, const QVariantList &params, MemTable &rows,
                                    const std::function<void()> &tick)
{
    sqlite3 *handle = nullptr;
    const QVariant driverHandle = m_db.database().driver() ? m_db.database().driver()->handle() : QVariant();
    if (qstrcmp(driverHandle.typeName(), "sqlite3*") == 0)
        handle = *static_cast<sqlite3 *const *>(driverHandle.constData());
    const QString file = m_db.settings().databaseFile;
    // Another connection sees neither a transaction this one holds open nor
    // a database in memory: those lists are read here, as they always were.
    if (!tick || !handle || !sqlite3_get_autocommit(handle) || file.isEmpty() || file == QLatin1String(":memory:")) {
        FillRows(sql, params, rows);
        return;
    }
    // The statement runs on a thread of its own, over a connection of that
    // thread to the same file; this thread waits, calling `tick`, so the
    // windows paint and say how long the search runs.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        QString error;
    };
    auto shared = std::make_shared<Shared>();
    MemTable fetched;
    fetched.copyStructure(rows);
    fetched.open();
    const DbSettings settings = m_db.settings();
    std::thread worker([shared, settings, &sql, &params, &fetched] {
        QString error;
        try {
            DbConnection &own = DbConnection::forCurrentThread(settings);
            QSqlQuery q = own.query(sql, params);
            fetched.fillFromQuery(q, false);
        } catch (const Exception &e) {
            error = e.message().isEmpty() ? QStringLiteral("组织数据时出错！") : e.message();
        } catch (...) {
            // The thread's edge: the window says the search failed, the log keeps why.
            FailureLog::WriteCurrent(QStringLiteral("组织数据时出错"));
            error = QStringLiteral("组织数据时出错！");
        }
        DbConnection::dropForCurrentThread(settings.databaseFile);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->error = error;
        shared->done = true;
        shared->ended.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            if (shared->ended.wait_for(lock, std::chrono::milliseconds(50), [&shared] { return shared->done; }))
                break;
        }
        tick();
    }
    worker.join();
    if (!shared->error.isEmpty())
        throw Exception(shared->error);
    const int fields = fetched.fieldCount();
    QVariantList values;
    for (int r = 0; r < fetched.rowCount(); ++r) {
        values.clear();
        for (int f = 0; f < fields; ++f)
            values.append(fetched.valueAt(r, f));
        rows.appendRecord(values);
        if (r % 4096 == 4095)
            tick();
    }
}

QList<TQuerySymbol> DbQuerySource::Symbols()
{
    QList<TQuerySymbol> out;
    QSqlQuery q = m_db.query(QStringLiteral("select SymbolName, SymbolValue from Query_SymbolDefine order by ID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<TQuerySymbol> DbQuerySource::SymbolsOf(TQueryDataType type, QString *defaultValue)
{
    QList<TQuerySymbol> out;
    QSqlQuery q = m_db.query(QStringLiteral("select B.SymbolName, B.SymbolValue, A.DefaultSym from Query_SymbolCor A "
                                            "join Query_SymbolDefine B on A.SymbolID=B.ID where A.DataTypeID=? "
                                            "order by B.ID"),
                             {int(type)});
    if (defaultValue)
        defaultValue->clear();
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toString()});
        if (defaultValue && defaultValue->isEmpty() && q.value(2).toInt() == 1)
            *defaultValue = q.value(1).toString();
    }
    return out;
}

} // namespace quellix
