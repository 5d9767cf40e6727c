#pragma once

#include "BenchRuns.h"
#include "BenchSize.h"
#include "core/sys/DbConnection.h"
#include "data_access/IDaoCommon.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quellix::bench {

// A new database file in `folder`, made by the upgrade script beside the
// program as the program's first connection makes it; null (with the reason
// on stderr) when the script is missing.
inline std::unique_ptr<DbConnection> OpenBenchDatabase(const QString &folder)
{
    const QString file = folder + QStringLiteral("/QuellixDB.db");
    DbConnection::createDatabaseFile(file);
    auto db = std::make_unique<DbConnection>(DbSettings{file}, QString());
    db->open();
    QFile script(QCoreApplication::applicationDirPath() + QStringLiteral("/UpgradeDataBase.bas"));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no upgrade script beside the program\n");
        return nullptr;
    }
    Tvx_DataBaseUpgradeTools tools;
    tools.OnError = [](const QString &text) { std::fprintf(stderr, "upgrade: %s\n", qPrintable(text)); };
    QSqlDatabase sql = db->database();
    tools.Execute(sql, script, 1);
    return db;
}

// A bare forward-only statement, the baseline the data access object is
// measured against.
inline QSqlQuery PreparedQuery(DbConnection &db, const char *sql)
{
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(sql)))
        std::fprintf(stderr, "prepare failed: %s\n", sql);
    return q;
}

// The common services as a benchmark needs them: a fixed clock, no run
// parameters, no extra pay modes.
class BenchCommon : public IDaoCommon
{
public:
    explicit BenchCommon(QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(10, 0))) : m_now(std::move(now)) {}

    QDateTime GetNow() override { return m_now; }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 1; }
    int GetCurrentStationID() override { return 1; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_table; }
    void LogText(const QString &) override {}

private:
    QDateTime m_now;
    MemTable m_table;
};

// Prints the usual table, then each measured figure over its baseline
// (pairs of benchmark names), of the medians of their repetitions: wall
// time, or CPU time when `cpu` is set.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs, bool cpu = false)
        : m_pairs(std::move(pairs)), m_cpu(cpu)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            m_times.add(r.benchmark_name(), r);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[measured, baseline] : m_pairs) {
            if (const double ratio = m_times.ratio(measured, baseline, m_cpu); ratio > 0)
                std::printf("%-28s / %-22s %.2f%s\n", measured.c_str(), baseline.c_str(), ratio, m_cpu ? " (CPU)" : "");
            if (const double wall = m_times.ratio(measured, baseline, false); m_cpu && m_alsoWall && wall > 0)
                std::printf("%-28s / %-22s %.2f (wall)\n", measured.c_str(), baseline.c_str(), wall);
        }
    }
    // With CPU ratios, print the wall-time ratios beside them.
    void AlsoWall() { m_alsoWall = true; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    bool m_cpu;
    bool m_alsoWall = false;
    RepetitionTimes m_times;
};

} // namespace quellix::bench
