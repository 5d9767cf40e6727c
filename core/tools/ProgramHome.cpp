#include "ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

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
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(appDir).isWritable())
            return appDir;
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.quellix");
    QDir().mkpath(data);
    return data;
}

QString ProgramHome::file(const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path() + QLatin1Char('/') + rel);
}

void ProgramHome::setOverride(const QString &p)
{
    QMutexLocker lock(&g_mutex);
    g_override = p;
}

} // namespace quellix
