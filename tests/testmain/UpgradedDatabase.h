#pragma once

#include "DbConnection.h"
#include "Tvx_DataBaseUpgradeTools.h"

#include <QFile>
#include <QSqlDatabase>
#include <QString>

namespace quellix::test {

// Runs the joined upgrade script on an open connection, as the program's
// first connection does; answers what went wrong, empty when nothing did.
inline QString runUpgradeScript(DbConnection &db, const QString &scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return QStringLiteral("no upgrade script at ") + script.fileName();
    QString failure;
    Tvx_DataBaseUpgradeTools tools;
    tools.OnError = [&failure](const QString &text) { failure += text + QLatin1Char('\n'); };
    QSqlDatabase sql = db.database();
    tools.Execute(sql, script, 1);
    return failure;
}

} // namespace quellix::test
