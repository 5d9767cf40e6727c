#include "ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quellix {
namespace {
QMutex g_mutex;
QString g_override;
} // namespace

QString ProgramHome::path()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString env = qEnvironmentVariable("QUELLIX_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // One place for the program and its tools alike, whatever each is called.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    data = data.isEmpty() ? QDir::homePath() + QStringLiteral("/.quellix") : data + QStringLiteral("/Ortik/Quellix");
    QDir().mkpath(data);
    return data;
}

QString ProgramHome::file(const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path() + QLatin1Char('/') + rel);
}

void ProgramHome::RestrictToOwner()
{
    ::umask(S_IRWXG | S_IRWXO);
    const QString home = path();
    QDir().mkpath(home);
    const auto folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                        QFile::ExeUser;
    QFile::setPermissions(home, folder);
    // A home made before keeps its files readable to others; the database,
    // its backups, the log and the settings are closed as well.
    for (const QString &sub : {QString(), QStringLiteral("/Data"), QStringLiteral("/DataBack")}) {
        if (!sub.isEmpty())
            QFile::setPermissions(home + sub, folder);
        const QDir dir(home + sub);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (entry.isSymLink())
                continue;
            const auto owner = entry.permissions() & folder;
            if (entry.permissions() != owner)
                QFile::setPermissions(entry.filePath(), owner);
        }
    }
}

void ProgramHome::setOverride(const QString &p)
{
    QMutexLocker lock(&g_mutex);
    g_override = p;
}

} // namespace quellix
