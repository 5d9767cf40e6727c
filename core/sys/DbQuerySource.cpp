#include "DbQuerySource.h"

#include "DbConnection.h"
#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    // windows paint and say how long the search runs. The rows come over in
    // batches that this thread takes into `rows` as they arrive, and the
    // reader waits while a few are still untaken: a large list is held once,
    // not once by the reader and once more by the window.
    constexpr int kBatchRows = 4096;
    constexpr std::size_t kBatchesAhead = 4;
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::vector<QVariantList>> batches;
        bool done = false;
        bool abandoned = false;
        QString error;
    };
    auto shared = std::make_shared<Shared>();
    QStringList names;
    for (const MemField &f : rows.fields())
        names.append(f.name);
    const DbSettings settings = m_db.settings();
    std::thread worker([shared, settings, names, &sql, &params] {
        QString error;
        try {
            DbConnection &own = DbConnection::forCurrentThread(settings);
            QSqlQuery q = own.query(sql, params);
            // Values go to the fields of the same name, as a fill does.
            const QSqlRecord rec = q.record();
            std::vector<int> target(std::size_t(rec.count()), -1);
            for (int i = 0; i < rec.count(); ++i)
                for (qsizetype f = 0; f < names.size() && target[std::size_t(i)] < 0; ++f)
                    if (names[f].compare(rec.fieldName(i), Qt::CaseInsensitive) == 0)
                        target[std::size_t(i)] = int(f);
            std::vector<QVariantList> batch;
            const auto hand = [&shared, &batch] {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->changed.wait(lock, [&shared] { return shared->batches.size() < kBatchesAhead || shared->abandoned; });
                if (shared->abandoned)
                    return false;
                shared->batches.push_back(std::move(batch));
                shared->changed.notify_all();
                batch.clear();
                return true;
            };
            bool taken = true;
            while (taken && q.next()) {
                QVariantList values;
                values.reserve(names.size());
                for (qsizetype f = 0; f < names.size(); ++f)
                    values.append(QVariant());
                for (int i = 0; i < rec.count(); ++i)
                    if (target[std::size_t(i)] >= 0)
                        values[target[std::size_t(i)]] = q.value(i);
                batch.push_back(std::move(values));
                if (int(batch.size()) == kBatchRows)
                    taken = hand();
            }
            if (taken && !batch.empty())
                hand();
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
        shared->changed.notify_all();
    });
    // A failure taking a row in leaves the reader told to stop, not waiting
    // for room that never comes.
    struct Join
    {
        std::thread &worker;
        std::shared_ptr<Shared> shared;
        ~Join()
        {
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->abandoned = true;
                shared->changed.notify_all();
            }
            worker.join();
        }
    } join{worker, shared};
    for (;;) {
        std::vector<QVariantList> batch;
        bool ended = false;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait_for(lock, std::chrono::milliseconds(50),
                                     [&shared] { return shared->done || !shared->batches.empty(); });
            if (!shared->batches.empty()) {
                batch = std::move(shared->batches.front());
                shared->batches.pop_front();
                shared->changed.notify_all();
            } else {
                ended = shared->done;
            }
        }
        if (ended)
            break;
        for (const QVariantList &values : batch)
            rows.appendRecord(values);
        tick();
    }
    if (!shared->error.isEmpty())
        throw Exception(shared->error);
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
