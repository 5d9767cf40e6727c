#include "TDBHelper.h"

#include "DbConnection.h"
#include "IniFile.h"
#include "ProgramHome.h"
#include "Secrets.h"

#include <QDir>

namespace quellix {

QString TDBHelper::GetExePath()
{
    QString home = QDir::fromNativeSeparators(ProgramHome::path());
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

QString TDBHelper::GetConfigFileName()
{
    return GetExePath() + QStringLiteral("config.ini");
}

void TDBHelper::WriteIniString(const QString &fileName, const QString &section, const QString &key,
                               const QString &value)
{
    IniFile(fileName).write(section, key, value);
}

QString TDBHelper::GetDBFileName()
{
    return QStringLiteral("QuellixDB.db");
}

QString TDBHelper::GetDataPath()
{
    return GetExePath() + QStringLiteral("Data/");
}

QString TDBHelper::GetBackupPath()
{
    return GetExePath() + QStringLiteral("DataBack/");
}

QString TDBHelper::GetDBPassword()
{
    return Secrets().value(QLatin1String(Secrets::DatabasePassword));
}

bool TDBHelper::TestConnection(QString *reason)
{
    try {
        DbSettings settings;
        settings.databaseFile = GetDataPath() + GetDBFileName();
        settings.busyTimeoutMs = 3000;
        DbConnection probe(settings, {});
        const bool ok = probe.tryOpen(reason);
        probe.close();
        return ok;
    } catch (...) {
        return false;
    }
}

} // namespace quellix
