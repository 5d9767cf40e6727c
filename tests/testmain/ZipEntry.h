#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace quellix::test {

// One entry of a zip archive (a workbook's sheet, say) read back whole;
// empty when the archive or the entry cannot be opened. The test program
// links libzip itself.
inline QByteArray ZipEntry(const QString &archive, const char *entry)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t *f = zip_fopen(z, entry, 0)) {
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

} // namespace quellix::test
