/*
 * Splits, joins, measures and deletes by file path. Each method first turns backslashes into "/"
 * with slashed and works on that form; folders and joined paths are handed back through
 * QDir::toNativeSeparators.
 */
#include "Tvx_FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellix {
namespace {

// Done by hand because Qt's own conversion leaves backslashes alone outside Windows.
QString slashed(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace

void Tvx_FileTools::SplitFileName(const QString &path, QString &folder, QString &ext, QString &name)
{
    const QString p = slashed(path);
    const qsizetype sep = p.lastIndexOf(QLatin1Char('/'));
    folder = sep >= 0 ? QDir::toNativeSeparators(p.left(sep)) : QString();
    const QString file = p.mid(sep + 1);
    // Only the last part is searched, so a dot in a folder name starts no extension; ".ini" gives
    // ext ".ini" and an empty name.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        ext = file.mid(dot);
        name = file.left(dot);
    } else {
        ext.clear();
        name = file;
    }
}

QString Tvx_FileTools::JoinPath(const QString &folder, const QString &relative)
{
    if (folder.isEmpty())
        return QDir::toNativeSeparators(slashed(relative));
    if (relative.isEmpty())
        return QString();
    QString f = slashed(folder);
    QString r = slashed(relative);
    if (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return QDir::toNativeSeparators(f + r);
}

qint64 Tvx_FileTools::GetFileSize(const QString &fileName)
{
    const QFileInfo info(slashed(fileName));
    if (!info.exists() || !info.isFile())
        return 0;
    return info.size();
}

// False covers both a missing file and one that could not be removed.
bool Tvx_FileTools::DeleteFileIfAny(const QString &fileName)
{
    const QString p = slashed(fileName);
    if (!QFileInfo::exists(p))
        return false;
    return QFile::remove(p);
}

} // namespace quellix
