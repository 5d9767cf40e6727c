#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// Byte-buffer conversions for payloads sent to the server (fingerprint
// templates travel as Base64). Keeps no state.
class Tvx_CalcTools
{
public:
    // Standard Base64 with padding and no line breaks.
    static QString Base64Encode(const QByteArray &buffer);
    static QString Base64Encode(const void *buffer, qsizetype length);
};

} // namespace quellix
