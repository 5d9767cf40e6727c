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
    iconv_t toGbk = reinterpret_cast<iconv_t>(-1);
    iconv_t fromGbk = reinterpret_cast<iconv_t>(-1);
    IconvPair()
    {
        toGbk = iconv_open("CP936", "UTF-16LE");
        fromGbk = iconv_open("UTF-16LE", "CP936");
        if (toGbk == reinterpret_cast<iconv_t>(-1) || fromGbk == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("GBK codec unavailable");
    }
    ~IconvPair()
    {
        iconv_close(toGbk);
        iconv_close(fromGbk);
    }
    IconvPair(const IconvPair &) = delete;
    IconvPair &operator=(const IconvPair &) = delete;
};

IconvPair &codecs()
{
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

} // namespace

QByteArray GbkCodec::encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    iconv_t cd = codecs().toGbk;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.resize(text.size() * 2 + 4);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(text.size()) * 2;
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // An unmappable or broken unit: one '?' per character, as Windows did.
        if (outLeft < 1) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        *dst++ = '?';
        --outLeft;
        const char16_t unit = char16_t(uchar(in[0]) | (uchar(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const char16_t next = char16_t(uchar(in[2]) | (uchar(in[3]) << 8));
            if (QChar::isLowSurrogate(next))
                skip = 4;
        }
        in += skip;
        inLeft -= skip;
    }
    out.resize(dst - out.data());
    return out;
}

QString GbkCodec::decode(const char *bytes, qsizetype length)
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
    out.resize(length + 1);
    char *in = const_cast<char *>(bytes);
    size_t inLeft = size_t(length);
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != size_t(-1))
            break;
        if (outLeft < 2)
            break; // cannot happen: one GBK byte never yields more than one unit
        // Invalid or truncated sequence: replace one byte and go on.
        const char16_t repl = 0xFFFD;
        std::memcpy(dst, &repl, 2);
        dst += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

QString GbkCodec::decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

qsizetype GbkCodec::byteLength(const QString &text)
{
    return encode(text).size();
}

} // namespace quellix
