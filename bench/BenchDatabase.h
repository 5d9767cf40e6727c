#pragma once

#include "BenchRuns.h"
#include "BenchSchema.h"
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
