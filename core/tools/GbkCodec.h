#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// The one bridge between QString and the system's ANSI code page (Windows code
// page 936, GBK). config.ini, Log.txt, byte-length rules, URL escapes, check
// words and digests all go through it so every edge agrees on the bytes.
class GbkCodec
{
public:
    // Characters with no GBK form become '?', as the original's ANSI calls did.
    static QByteArray encode(const QString &text);
    // As encode, but a character GBK lacks (an emoji, a rare name character)
    // takes its four-byte GB18030 form instead of '?', so a text sent through a
    // parameter string arrives as it was typed. GBK text gives the same bytes.
    static QByteArray encodeWhole(const QString &text);
    // Bytes that are not valid GBK become U+FFFD; decoding never fails.
    static QString decode(const QByteArray &bytes);
    static QString decode(const char *bytes, qsizetype length);
    // Reads what encodeWhole writes: GBK, and the four-byte GB18030 forms.
    static QString decodeWhole(const QByteArray &bytes);
    // Length of the text in GBK bytes (a Chinese character counts 2).
    static qsizetype byteLength(const QString &text);
};

} // namespace quellix
