/*
 * Scrambles a text into upper-case hex and back again. Encoding turns the text into GBK bytes,
 * writes a random first byte, then folds each byte into a value that carries on from the one
 * before; decoding walks the pairs in the same order and undoes each step. Both ends must use the
 * same key.
 */
#include "USecuryity.h"

#include "GbkCodec.h"
#include "HexDigit.h"

#include <QRandomGenerator>

namespace quellix {
namespace {

QByteArray keyBytes(const QString &key)
{
    return GbkCodec::encode(key.isEmpty() ? QStringLiteral("vk_1946") : key);
}

void appendHex(QString &out, int v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char(digits[(v >> 4) & 15]);
    out += QLatin1Char(digits[v & 15]);
}

} // namespace

QString USecuryity::EncodeStr(const QString &text, const QString &key)
{
    const QByteArray plain = GbkCodec::encode(text);
    if (plain.isEmpty())
        return QString();
    const QByteArray k = keyBytes(key);
    int r = int(QRandomGenerator::global()->bounded(256));
    QString out;
    out.reserve((plain.size() + 1) * 2);
    appendHex(out, r);
    for (qsizetype j = 0; j < plain.size(); ++j) {
        const int b = uchar(plain[j]);
        const int kb = uchar(k[j % k.size()]);
        r = ((r + b) % 255) ^ kb;
        appendHex(out, r);
    }
    return out;
}

QString USecuryity::DecodeStr(const QString &scrambled, const QString &key)
{
    const QByteArray k = keyBytes(key);
    // The division drops an odd last digit: 5 characters make 2 pairs.
    const qsizetype pairs = scrambled.size() / 2;
    if (pairs < 1)
        return QString();
    auto pairAt = [&](qsizetype i) {
        const int h = hexDigitValue(scrambled[2 * i].unicode());
        const int l = hexDigitValue(scrambled[2 * i + 1].unicode());
        return (h < 0 || l < 0) ? -1 : h * 16 + l;
    };
    int p = pairAt(0);
    if (p < 0)
        return QString();
    QByteArray plain;
    plain.reserve(pairs - 1);
    for (qsizetype i = 1; i < pairs; ++i) {
        const int c = pairAt(i);
        if (c < 0)
            return QString();
        const int kb = uchar(k[(i - 1) % k.size()]);
        const int v = c ^ kb;
        // Undoes the sum modulo 255: p 250 and byte 65 were written as 315 % 255 = 60, and 60 -
        // 250 + 255 gives back 65.
        const int b = p < v ? v - p : v - p + 255;
        plain.append(char(b));
        // The next step starts from the byte as written, since the encoder carries r on after the
        // XOR.
        p = c;
    }
    return GbkCodec::decode(plain);
}

} // namespace quellix
