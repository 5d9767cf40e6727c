/*
 * Reduces bytes to a 32-bit check word: text is GBK-encoded, its words are folded with XOR, then
 * length and rotation are mixed in.
 */
#include "Tvx_DataTools.h"

#include "core/tools/GbkCodec.h"

namespace quellix {

std::uint32_t Tvx_DataTools::XorWords(const void *buffer, qsizetype length, std::uint32_t start)
{
    const auto *p = static_cast<const unsigned char *>(buffer);
    std::uint32_t v = start;
    qsizetype i = 0;
    for (; i + 4 <= length; i += 4)
        v ^= std::uint32_t(p[i]) | (std::uint32_t(p[i + 1]) << 8) | (std::uint32_t(p[i + 2]) << 16)
             | (std::uint32_t(p[i + 3]) << 24);
    std::uint32_t tail = 0;
    for (int shift = 0; i < length; ++i, shift += 8)
        tail |= std::uint32_t(p[i]) << shift;
    return v ^ tail;
}

std::uint32_t Tvx_DataTools::CheckWordBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    std::uint32_t v = XorWords(bytes.constData(), bytes.size(), 0) ^ std::uint32_t(bytes.size());
    const unsigned k = v & 31u;
    // With k 0 the left shift would be by 32, which is undefined for a 32-bit value. The single
    // byte 0x41 gives 0x41 ^ 1 = 0x40, so k is 0 and 0x40 stands.
    if (k != 0)
        v ^= (v >> k) | (v << (32 - k));
    return v;
}

std::uint32_t Tvx_DataTools::CheckWord(const QString &text)
{
    return CheckWordBytes(GbkCodec::encode(text));
}

} // namespace quellix
