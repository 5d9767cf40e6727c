#pragma once

#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "data_access/IDaoCommon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <cstdio>
#include <memory>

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

} // namespace quellix::bench
