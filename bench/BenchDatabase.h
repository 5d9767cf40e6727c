#pragma once

#include "DbConnection.h"
#include "Tvx_DataBaseUpgradeTools.h"

#include <QCoreApplication>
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

} // namespace quellix::bench
