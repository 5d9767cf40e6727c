/*
 * Converts between QString and CP936 bytes through iconv. The public methods all end in encodeImpl
 * or decodeImpl, where the flag `whole` decides whether GB18030 forms are used for characters
 * CP936 lacks. Pure ASCII is copied straight across. Other text runs through iconv until it stops
 * at something it can't convert; the loop deals with that one spot and starts iconv again behind
 * it. The descriptors belong to the calling thread and are reset before each conversion, so
 * nothing carries over from an earlier call.
 */
#include "GbkCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace quellix {
namespace {

// iconv descriptors keep conversion state, so each thread gets its own pair.
struct IconvPair
{
    // iconv_open reports failure as -1, so that value marks a descriptor that is not open.
    iconv_t toGbk = reinterpret_cast<iconv_t>(-1);
    iconv_t fromGbk = reinterpret_cast<iconv_t>(-1);
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    IconvPair()
    {
        // The byte order is named so that iconv writes no byte order mark; it matches QString's
        // memory on a little-endian host.
        toGbk = iconv_open("CP936", "UTF-16LE");
        fromGbk = iconv_open("UTF-16LE", "CP936");
        toWide = iconv_open("GB18030", "UTF-16LE");
        fromWide = iconv_open("UTF-16LE", "GB18030");
        if (toGbk == reinterpret_cast<iconv_t>(-1) || fromGbk == reinterpret_cast<iconv_t>(-1)
            || toWide == reinterpret_cast<iconv_t>(-1) || fromWide == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("GBK codec unavailable");
    }
    ~IconvPair()
    {
        iconv_close(toGbk);
        iconv_close(fromGbk);
        iconv_close(toWide);
        iconv_close(fromWide);
    }
    IconvPair(const IconvPair &) = delete;
    IconvPair &operator=(const IconvPair &) = delete;
};

IconvPair &codecs()
{
    // Built on a thread's first non-ASCII conversion and closed when that thread ends. If the
    // constructor throws, the next call tries again.
    thread_local IconvPair pair;
    return pair;
}

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The GB18030 four-byte form of one character (a surrogate pair or one unit);
// empty when even GB18030 has none (a lone surrogate).
QByteArray wideForm(const char *units, size_t unitBytes)
{
    iconv_t cd = codecs().toWide;
    // A call with null pointers puts the descriptor back in its initial state, whatever the last
    // conversion left.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char *in = const_cast<char *>(units);
    size_t inLeft = unitBytes;
    char *dst = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    return QByteArray(buffer, dst - buffer);
}

// A four-byte form alternates lead and digit, such as 81 30 81 30. GBK's second bytes start at
// 0x40, so a digit there can't belong to a GBK pair.
bool isWideLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool isWideDigit(uchar b) { return b >= 0x30 && b <= 0x39; }

QByteArray encodeImpl(const QString &text, bool whole);
QString decodeImpl(const char *bytes, qsizetype length, bool whole);

} // namespace

QByteArray GbkCodec::encode(const QString &text)
{
    return encodeImpl(text, false);
}

QByteArray GbkCodec::encodeWhole(const QString &text)
{
    return encodeImpl(text, true);
}

QString GbkCodec::decodeWhole(const QByteArray &bytes)
{
    return decodeImpl(bytes.constData(), bytes.size(), true);
}

namespace {

QByteArray encodeImpl(const QString &text, bool whole)
{
    if (isAscii(text))
        return text.toLatin1();
    iconv_t cd = codecs().toGbk;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    // Two bytes per unit cover all GBK text. Only GB18030 forms can need more, as they may take
    // four bytes for one unit.
    out.resize(text.size() * 2 + 4);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // iconv moves all four arguments past what it managed to convert, so after an error `in`
        // stands on the offending unit.
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            // resize may move the buffer, so the position is kept as an offset and `dst` is
            // rebuilt from it.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // An unmappable or broken unit: one '?' per character, as Windows did
        // (or its GB18030 form when the whole text is to arrive).
        const char16_t unit = char16_t(uchar(in[0]) | (uchar(in[1]) << 8));
        // A surrogate pair is skipped as one character: U+1F600 is D83D DE00, four bytes, and
        // yields one '?' rather than two. A lone surrogate skips two bytes.
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const char16_t next = char16_t(uchar(in[2]) | (uchar(in[3]) << 8));
            if (QChar::isLowSurrogate(next))
                skip = 4;
        }
        // A lone surrogate has no wide form either, so it becomes '?' even when `whole` is set.
        QByteArray replacement = whole ? wideForm(in, skip) : QByteArray();
        if (replacement.isEmpty())
            replacement = QByteArrayLiteral("?");
        // Three one-unit characters with four-byte forms start with 3 * 2 + 4 = 10 bytes. Two of
        // them leave 2, so the third grows the buffer to 10 * 2 + 4 = 24.
        if (outLeft < size_t(replacement.size())) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        std::memcpy(dst, replacement.constData(), size_t(replacement.size()));
        dst += replacement.size();
        outLeft -= size_t(replacement.size());
        in += skip;
        inLeft -= skip;
    }
    out.resize(dst - out.data());
    return out;
}

QString decodeImpl(const char *bytes, qsizetype length, bool whole)
{
    bool ascii = true;
    for (qsizetype i = 0; i < length; ++i)
        if (uchar(bytes[i]) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes, length);
    iconv_t cd = codecs().fromGbk;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QString out;
    // No sequence gives more units than it has bytes, so while input remains at least two units (4
    // bytes) are free, enough for a surrogate pair.
    out.resize(length + 1);
    char *in = const_cast<char *>(bytes);
    size_t inLeft = size_t(length);
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != size_t(-1))
            break;
        if (outLeft < 4)
            break; // cannot happen: the buffer holds a unit per byte and one more
        // A GB18030 four-byte form (never valid GBK) is read as its character.
        if (whole && inLeft >= 4 && isWideLead(uchar(in[0])) && isWideDigit(uchar(in[1]))
            && isWideLead(uchar(in[2])) && isWideDigit(uchar(in[3]))) {
            iconv_t wide = codecs().fromWide;
            iconv(wide, nullptr, nullptr, nullptr, nullptr);
            // The attempt works on copies, so if it fails `in` and `dst` are unchanged and the
            // replacement below applies.
            char *wideIn = in;
            size_t wideLeft = 4;
            char *wideDst = dst;
            size_t wideOut = outLeft;
            if (iconv(wide, &wideIn, &wideLeft, &wideDst, &wideOut) != size_t(-1) && wideLeft == 0) {
                in = wideIn;
                inLeft -= 4;
                dst = wideDst;
                outLeft = wideOut;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
        }
        // Invalid or truncated sequence: replace one byte and go on.
        const char16_t repl = 0xFFFD;
        std::memcpy(dst, &repl, 2);
        dst += 2;
        outLeft -= 2;
        // Only one byte is dropped, so a valid character right behind a bad byte survives: 81 30
        // reads as U+FFFD and then "0".
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

} // namespace

QString GbkCodec::decode(const char *bytes, qsizetype length)
{
    // Without `whole`, a four-byte form is treated as invalid bytes and does not come back as its
    // character.
    return decodeImpl(bytes, length, false);
}

QString GbkCodec::decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

qsizetype GbkCodec::byteLength(const QString &text)
{
    // Counts what encode produces, so a character without a GBK form counts 1 for its '?', not the
    // 4 bytes encodeWhole may write.
    return encode(text).size();
}

} // namespace quellix
