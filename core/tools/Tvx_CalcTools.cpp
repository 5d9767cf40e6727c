/*
 * Turns bytes into Base64 text, the pointer form going through the QByteArray one.
 */
#include "Tvx_CalcTools.h"

namespace quellix {

QString Tvx_CalcTools::Base64Encode(const QByteArray &buffer)
{
    return QString::fromLatin1(buffer.toBase64());
}

QString Tvx_CalcTools::Base64Encode(const void *buffer, qsizetype length)
{
    if (!buffer || length <= 0)
        return QString();
    // Wraps the caller's memory without copying it.
    return Base64Encode(QByteArray::fromRawData(static_cast<const char *>(buffer), length));
}

} // namespace quellix
