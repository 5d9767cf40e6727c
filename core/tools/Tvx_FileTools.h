#pragma once

#include <QString>

namespace quellix {

// File-name helpers. Paths may arrive in either the "\" or the "/" form (old
// settings and templates carry the first); results are native paths.
class Tvx_FileTools
{
public:
    // folder = before the last separator ('' when none); ext = from the last
    // "." after it, dot included; name = between the two.
    static void SplitFileName(const QString &path, QString &folder, QString &ext, QString &name);
    // Joins with exactly one separator; '' when `relative` is empty,
    // `relative` when `folder` is empty.
    static QString JoinPath(const QString &folder, const QString &relative);
    // The size in bytes; 0 when the file cannot be queried.
    static qint64 GetFileSize(const QString &fileName);
    // True when the file was there and is now deleted.
    static bool DeleteFileIfAny(const QString &fileName);
};

} // namespace quellix
