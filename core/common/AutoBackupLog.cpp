#include "AutoBackupLog.h"

#include "DatabaseBackup.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quellix {

QString AutoBackupLog::LogFileName()
{
    return ProgramHome::file(QStringLiteral("AutoDBBackUpLog.xml"));
}

QString AutoBackupLog::EntryName(const QDateTime &time)
{
    return QStringLiteral("d") + time.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString AutoBackupLog::TimeText(const QDateTime &time)
{
    const QString day = time.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (time.time() == QTime(0, 0))
        return day;
    return day + QLatin1Char(' ') + time.time().toString(QStringLiteral("HH:mm:ss"));
}

bool AutoBackupLog::LogAutoBackup(const QString &folder, int keepCount, const QDateTime &time,
                                  const BackupFunction &backup)
{
    const QString name = EntryName(time);
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    const QString path = base + name + QStringLiteral(".mdbbkz");

    QDomDocument doc;
    {
        QFile file(LogFileName());
        if (file.open(QIODevice::ReadOnly)) {
            if (!doc.setContent(&file) || doc.documentElement().tagName() != QLatin1String("Log"))
                doc = QDomDocument();
        }
    }
    if (doc.documentElement().isNull()) {
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        doc.appendChild(doc.createElement(QStringLiteral("Log")));
    }
    QDomElement root = doc.documentElement();
    QDomElement entry = root.firstChildElement(name);
    const QString target = entry.isNull() ? path : entry.text();

    const bool ok = backup ? backup(target) : DatabaseBackup::Backup(DatabaseBackup::DefaultDatabaseFile(), target);
    if (!ok)
        return false;

    if (entry.isNull()) {
        entry = doc.createElement(name);
        entry.appendChild(doc.createTextNode(path));
        root.appendChild(entry);
    }
    // Oldest first; a file that cannot be deleted keeps its entry (and the
    // ones after it), so the log may hold more than keepCount for a while.
    int excess = int(root.childNodes().count()) - std::max(keepCount, 1);
    while (excess-- > 0) {
        QDomElement oldest = root.firstChildElement();
        if (oldest.isNull() || oldest == entry)
            break;
        const QString file = oldest.text();
        if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file))
            break;
        root.removeChild(oldest);
    }
    entry.setAttribute(QStringLiteral("Time"), TimeText(time));

    QSaveFile out(LogFileName());
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("无法写入 %1: %2").arg(LogFileName(), out.errorString()));
    out.write(doc.toByteArray(2));
    if (!out.commit())
        throw Exception(QStringLiteral("无法写入 %1: %2").arg(LogFileName(), out.errorString()));
    return true;
}

} // namespace quellix
