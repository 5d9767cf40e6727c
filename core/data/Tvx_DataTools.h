#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quellix {

// The 32-bit check word the upload queue sends with a row so the server can
// tell whether the row changed; the server computes the same value, so every
// bit here is fixed. The fingerprint templates use the word folding alone.
class Tvx_DataTools
{
public:
    Tvx_DataTools() = delete;

    // Over the text's GBK bytes: the folded words XOR the byte length, then
    // XOR itself rotated right by its low five bits. 0 for an empty text.
    static std::uint32_t CheckWord(const QString &text);
    static std::uint32_t CheckWordBytes(const QByteArray &bytes);

    // start XOR every little-endian 32-bit word of the first length bytes; a
    // last 1 to 3 bytes count as the low bytes of one more word.
    static std::uint32_t XorWords(const void *buffer, qsizetype length, std::uint32_t start);
};

} // namespace quellix
