#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <utility>
#include <vector>

namespace quellix::test {

// A zip of name -> content written to `path`; its bytes, empty when they
// cannot be read back.
inline QByteArray writeZip(const QList<std::pair<QString, QByteArray>> &files, const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The sources point into these until the archive is closed.
    std::vector<QByteArray> keep;
    keep.reserve(size_t(files.size()));
    for (const auto &[name, content] : files) {
        keep.push_back(content);
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace quellix::test
