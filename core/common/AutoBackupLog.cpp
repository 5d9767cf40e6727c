/*
 * Makes one backup and keeps an XML log that decides which older backup files are deleted.
 * LogAutoBackup reads the log or starts a new one, runs the backup, then adds or updates its entry
 * and takes surplus entries off the front. The order matters: the log is written only after the
 * backup succeeded, and old files are deleted only after the log was written. Document order
 * stands for age, so new entries go to the end.
 */
#include "AutoBackupLog.h"

#include "DatabaseBackup.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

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
        // The inner scope closes the log file before Replace writes to the same name further down.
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
    // An existing entry's own path wins over the one built from folder, so the file the log
    // already names is the one written again.
    const QString target = entry.isNull() ? path : entry.text();

    const bool ok = backup ? backup(target) : DatabaseBackup::Backup(DatabaseBackup::DefaultDatabaseFile(), target);
    if (!ok)
        return false;

    const bool made = entry.isNull();
    if (made) {
        entry = doc.createElement(name);
        entry.appendChild(doc.createTextNode(path));
        root.appendChild(entry);
    }
    entry.setAttribute(QStringLiteral("Time"), TimeText(time));
    // Oldest first. The log is saved before any old backup is deleted: a
    // log that cannot be written (a full disk) costs no old backup, and
    // the new one, which it would not name, goes again.
    QList<QDomElement> pruned;
    // With keepCount 3 and five entries, excess starts at 2 and the two oldest go. A keepCount of
    // 0 or less counts as 1.
    for (int excess = int(root.childNodes().count()) - std::max(keepCount, 1); excess > 0; --excess) {
        QDomElement oldest = root.firstChildElement();
        // A reused entry keeps its old place and may be the first one; stopping there keeps the
        // backup just written out of the pruned list.
        if (oldest.isNull() || oldest == entry)
            break;
        pruned.append(oldest);
        root.removeChild(oldest);
    }
    try {
        ReplacingFile::Replace(LogFileName(), doc.toByteArray(2));
    } catch (const Exception &) {
        // With a reused entry the log on disk still names this file, so only a newly named one is
        // removed.
        if (made)
            QFile::remove(target);
        throw;
    }
    // A file that cannot be deleted gets its entry back (ahead of the
    // rest), so a later backup tries again.
    bool kept = false;
    // Going backwards while inserting at the front keeps the order: for pruned A and B, B goes in
    // first and A lands ahead of it. Entries whose file is already gone are not put back.
    for (qsizetype i = pruned.size() - 1; i >= 0; --i) {
        const QString file = pruned[i].text();
        if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file)) {
            root.insertBefore(pruned[i], root.firstChild());
            kept = true;
        }
    }
    if (kept)
        ReplacingFile::Replace(LogFileName(), doc.toByteArray(2));
    return true;
}

} // namespace quellix
