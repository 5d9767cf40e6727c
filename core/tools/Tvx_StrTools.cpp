/*
 * Reads and builds parameter strings, enumeration strings and padded text, and turns text into
 * hexadecimal digits and back. Text is escaped and measured as GBK bytes through GbkCodec, so
 * "%XY" pairs and widths count bytes, not characters. SetParamValue writes an entry through
 * UrlEncode and GetParamValue undoes that when reading. The private functions scramble and
 * unscramble mirror each other step by step and must change together. Nothing is kept between
 * calls.
 */
#include "Tvx_StrTools.h"

#include "EConvertError.h"
#include "Exceptions.h"
#include "GbkCodec.h"
#include "HexDigit.h"

#include <QUuid>

#include <exception>

namespace quellix {
namespace {

// Folds A to Z only and leaves other code units alone, so Chinese text compares exactly and the
// result does not depend on the locale.
constexpr char16_t toLowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

QString lowerAscii(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = QChar(toLowerAscii(text[i].unicode()));
    return out;
}

bool equalsIgnoreAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i].unicode()) != toLowerAscii(b[i].unicode()))
            return false;
    return true;
}

// Position of `needle` in `hay` compared without ASCII case, -1 when absent.
qsizetype indexOfIgnoreAsciiCase(QStringView hay, QStringView needle)
{
    if (needle.isEmpty())
        return 0;
    const qsizetype last = hay.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i)
        if (equalsIgnoreAsciiCase(hay.mid(i, needle.size()), needle))
            return i;
    return -1;
}

// Text that decodes to itself: plain ASCII without escapes.
bool isPlainComponent(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'%' || u == u'+')
            return false;
    }
    return true;
}

QString decodeComponent(QStringView text)
{
    if (isPlainComponent(text))
        return text.toString();
    return Tvx_StrTools::UrlDecode(text.toString());
}

// Reads a whole text as a decimal integer as the platform did: leading blanks
// and a sign allowed, nothing after the digits.
bool readInt(QStringView text, int &value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Checked after each digit so that v cannot overflow however long the text is. The limit
        // is one above the largest int because -2147483648 needs that magnitude; the range test
        // after the sign then refuses +2147483648.
        if (v > qint64(2147483648LL))
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL || v < -2147483648LL)
        return false;
    value = int(v);
    return true;
}

// --- the scrambler's own constants ------------------------------------------

constexpr quint8 kOffsets[10] = {0x3B, 0x91, 0x17, 0xC4, 0x5E, 0xA2, 0x08, 0x6D, 0xF3, 0x29};

// Picks the table entry for byte position p: p = 0 gives (0 ^ 2) + 0 + 7 = 9, and p = 1 gives (2 ^
// 6) + 3 + 7 = 14, so entry 4.
int offsetIndex(quint64 p)
{
    return int(((p * (p + 1)) ^ ((p + 1) * (p + 2))) + 3 * p + 7) % 10;
}

// The shift for byte p of n, from 0 to 7, mixed from one key byte, the position and the XOR of the
// whole key. It depends on n, so unscramble must use the same byte count as scramble. The test for
// an empty key also keeps the modulo from dividing by zero.
int rotation(quint64 n, quint64 p, const QByteArray &key, quint8 keyXor)
{
    if (key.isEmpty())
        return 0;
    const quint64 k = (n * 131 + p * 37 + (p * p) % 97) % quint64(key.size());
    const quint8 mix = quint8((p * 29 + k * 11 + 0x5A) & 0xFF);
    const quint8 r = quint8(quint8(key[qsizetype(k)]) ^ mix ^ keyXor);
    return r % 8;
}

// n must be 0 to 7, as rotation gives. The cast drops the bits that the int shift pushes above bit
// 7: 0x01 turned by 1 becomes 0x80.
quint8 rotr(quint8 b, int n)
{
    return n == 0 ? b : quint8((b >> n) | (b << (8 - n)));
}

quint8 rotl(quint8 b, int n)
{
    return n == 0 ? b : quint8((b << n) | (b >> (8 - n)));
}

quint8 xorOf(const QByteArray &key)
{
    quint8 x = 0;
    for (char c : key)
        x ^= quint8(c);
    return x;
}

QString scramble(const QString &text, const QByteArray &key)
{
    const QByteArray plain = GbkCodec::encode(text);
    if (plain.isEmpty())
        return QString();
    static const char digits[] = "0123456789ABCDEF";
    const quint8 x = xorOf(key);
    const quint64 n = quint64(plain.size());
    QString out;
    out.reserve(plain.size() * 2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const quint64 p = quint64(i);
        // Offset first, then rotation; unscramble undoes them in the opposite order. The sum wraps
        // at 256. Without a key, "A" (0x41) at position 0 gets offset 0x29 and gives "6A".
        quint8 b = quint8(quint8(plain[i]) + kOffsets[offsetIndex(p)]);
        b = rotr(b, rotation(n, p, key, x));
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
    return out;
}

QString unscramble(const QString &scrambled, const QByteArray &key)
{
    // Integer division drops a last unpaired digit. With a key, pairs must equal the byte count
    // that scramble had, because it feeds the rotation of each byte.
    const qsizetype pairs = scrambled.size() / 2;
    const quint8 x = xorOf(key);
    QByteArray plain;
    plain.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const QChar hi = scrambled[2 * i];
        const QChar lo = scrambled[2 * i + 1];
        const int h = hexDigitValue(hi.unicode());
        const int l = hexDigitValue(lo.unicode());
        if (h < 0 || l < 0)
            throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(scrambled.mid(2 * i, 2)));
        const quint64 p = quint64(i);
        quint8 b = quint8(h * 16 + l);
        b = rotl(b, rotation(quint64(pairs), p, key, x));
        b = quint8(b - kOffsets[offsetIndex(p)]);
        plain.append(char(b));
    }
    return GbkCodec::decode(plain);
}

} // namespace

// --- Parameter strings --------------------------------------------------------

QString Tvx_StrTools::GetParamValue(const QString &params, const QString &name)
{
    // The scan runs to the end instead of stopping at a match, so the last entry with a value
    // wins: "a=1;A=2;a=" gives 2 for "a". Only a view of the value is held, and it is decoded once
    // at the end.
    const QString wanted = lowerAscii(name);
    QStringView found;
    bool have = false;
    qsizetype pos = 0;
    const qsizetype size = params.size();
    while (pos <= size) {
        qsizetype end = params.indexOf(u';', pos);
        if (end < 0)
            end = size;
        const QStringView entry = QStringView(params).mid(pos, end - pos);
        pos = end + 1;
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView value = entry.mid(eq + 1);
        if (value.isEmpty())
            continue;
        const QStringView rawName = entry.left(eq);
        bool match;
        if (isPlainComponent(rawName))
            match = equalsIgnoreAsciiCase(rawName, wanted);
        else
            match = lowerAscii(UrlDecode(rawName.toString())) == wanted;
        if (match) {
            found = value;
            have = true;
        }
    }
    return have ? decodeComponent(found) : QString();
}

QString Tvx_StrTools::GetParamValueRaw(const QString &params, const QString &name)
{
    const QString key = name + QLatin1Char('=');
    const qsizetype at = indexOfIgnoreAsciiCase(params, key);
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    qsizetype end = params.indexOf(u';', start);
    if (end < 0)
        end = params.size();
    return Tvx_StrTools::TrimBlanks(QStringView(params).mid(start, end - start)).toString();
}

void Tvx_StrTools::SetParamValue(QString &params, const QString &name, const QString &value)
{
    // The search is exact, so it finds names in the lower-case encoded form written here. An entry
    // like "Name=1" stays, but GetParamValue still answers a new non-empty value because the
    // appended entry comes last.
    const QString key = UrlEncode(lowerAscii(name));
    const QString probe = key + QLatin1Char('=');
    qsizetype at = -1;
    if (params.startsWith(probe))
        at = 0;
    else {
        // The ";" in front makes the match begin at an entry, so "name" does not hit "xname=".
        const qsizetype inner = params.indexOf(QLatin1Char(';') + probe);
        if (inner >= 0)
            at = inner + 1;
    }
    if (at >= 0) {
        const qsizetype close = params.indexOf(QLatin1Char(';'), at);
        if (close >= 0)
            params.remove(at, close - at + 1);
        else
            params.truncate(at); // the ";" before the last entry stays
    }
    // Replacing b in "a=1;b=2" leaves "a=1;" and then doubles the separator: "a=1;;b=3".
    // GetParamValue skips the empty entry since it has no "=".
    if (!params.isEmpty())
        params += QLatin1Char(';');
    params += probe;
    // Encoding turns ";" and "=" inside the value into "%3B" and "%3D", so they cannot end the
    // entry early.
    params += UrlEncode(value);
}

void Tvx_StrTools::SetParamValueStrict(QString &params, const QString &name, const QString &value)
{
    SetParamValue(params, Tvx_StrTools::TrimBlanks(name).toString(), value);
}

// --- URL escapes ----------------------------------------------------------------

QByteArray Tvx_StrTools::UrlEncodeBytes(const QByteArray &bytes, bool spaceAsPlus)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const uchar c = uchar(ch);
        // The test is per byte, so the second byte of a GBK character stays bare when it falls on
        // an ASCII letter: bytes 81 41 become "%81A". UrlDecodeBytes joins them again before the
        // text is read as GBK.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.append(char(c));
        } else if (c == ' ' && spaceAsPlus) {
            out.append('+');
        } else {
            out.append('%');
            out.append(digits[c >> 4]);
            out.append(digits[c & 15]);
        }
    }
    return out;
}

QByteArray Tvx_StrTools::UrlDecodeBytes(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '%' && i + 2 < n) {
            const int h = hexDigitValue(uchar(bytes[i + 1]));
            const int l = hexDigitValue(uchar(bytes[i + 2]));
            out.append((h < 0 || l < 0) ? char(0) : char(h * 16 + l));
            i += 2;
        } else if (c == '+') {
            out.append(' ');
        } else {
            // Also a "%" too near the end to carry two digits: kept as it is.
            out.append(c);
        }
    }
    return out;
}

QString Tvx_StrTools::UrlEncode(const QString &text, bool spaceAsPlus)
{
    // GBK as the parameter strings have always been; a character GBK lacks
    // keeps its GB18030 form so a name typed with it is still found by it.
    return QString::fromLatin1(UrlEncodeBytes(GbkCodec::encodeWhole(text), spaceAsPlus));
}

QString Tvx_StrTools::UrlDecode(const QString &text)
{
    // Escapes are resolved on bytes because one character may be split over two of them, as in
    // "%D6%D0" for "中". No later byte of a GBK or GB18030 character equals "%" or "+", so
    // unescaped Chinese text passes through whole.
    return GbkCodec::decodeWhole(UrlDecodeBytes(GbkCodec::encodeWhole(text)));
}

// --- Splitting --------------------------------------------------------------------

void Tvx_StrTools::TakeHeadByChar(QString &source, QChar ch, QString &head, bool keepRest)
{
    const qsizetype at = source.indexOf(ch);
    if (at < 0) {
        head = source;
        source.clear();
        return;
    }
    head = source.left(at);
    // With keepRest false a found delimiter leaves the source untouched, yet a missing one still
    // empties it above.
    if (keepRest)
        source.remove(0, at + 1);
}

void Tvx_StrTools::TakeHeadByWideChar(QString &source, QChar ch, QString &head, bool keepRest)
{
    TakeHeadByChar(source, ch, head, keepRest);
}

void Tvx_StrTools::TakeHeadBySubStr(QString &source, const QString &delim, QString &head, bool keepRest)
{
    if (source.isEmpty() || delim.isEmpty()) {
        head.clear();
        return;
    }
    const qsizetype at = source.indexOf(delim, 0, Qt::CaseSensitive);
    if (at < 0) {
        head = source;
        source.clear();
        return;
    }
    head = source.left(at);
    if (keepRest)
        source.remove(0, at + delim.size());
}

QStringList Tvx_StrTools::SplitToArray(const QString &text, QChar ch)
{
    QStringList items;
    QString rest = text;
    QString head;
    // Each round removes at least the delimiter or empties rest, so the loop ends. "a;;b;" gives
    // "a", "" and "b": after the last ";" nothing is left to take.
    while (!rest.isEmpty()) {
        TakeHeadByChar(rest, ch, head, true);
        items.append(head);
    }
    return items;
}

// --- Enumeration strings ------------------------------------------------------------

bool Tvx_StrTools::NextEnumValue(QString &text, int &value)
{
    if (text.isEmpty())
        return false;
    const QString bad = QStringLiteral("枚举字串有误 !");
    if (text[0] != QLatin1Char(','))
        throw Exception(bad);
    const qsizetype close = text.indexOf(QLatin1Char(','), 1);
    if (close < 0)
        throw Exception(bad);
    int n = 0;
    if (!readInt(QStringView(text).mid(1, close - 1), n))
        throw Exception(bad);
    // Neither argument is changed before the number has been read, so a throw leaves both as they
    // were.
    value = n;
    // The closing "," also opens the next number: ",1,5," yields 1 and becomes ",5,". After the
    // last number the text is emptied so that the next call returns false instead of failing on a
    // lone ",".
    if (close == text.size() - 1)
        text.clear();
    else
        text.remove(0, close);
    return true;
}

void Tvx_StrTools::AppendEnumValue(QString &text, int value)
{
    if (text.isEmpty())
        text = QLatin1Char(',');
    text += QString::number(value);
    text += QLatin1Char(',');
}

int Tvx_StrTools::IndexOfString(const QStringList &list, const QString &text)
{
    return int(list.indexOf(text));
}

// --- Formatting and small conversions ------------------------------------------------

QString Tvx_StrTools::IntToZeroPadStr(qint64 n, int count)
{
    if (count <= 0)
        return QString();
    const QString padded = QString(count + 1, QLatin1Char('0')) + QString::number(n);
    return padded.right(count);
}

QString Tvx_StrTools::PadString(const QString &text, int width, QChar fill, int mode)
{
    if (width < 0)
        width = 0;
    const QByteArray bytes = GbkCodec::encode(text);
    if (bytes.size() > width) {
        // Cut at `width` bytes, but never through a double-byte character:
        // half a character prints as garbage on the receipt.
        QString cut;
        qsizetype used = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype step = 1;
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                step = 2;
            const QString piece = text.mid(i, step);
            const qsizetype len = GbkCodec::byteLength(piece);
            // Stops at the first character that does not fit. The cut text may thus be a byte
            // short of width and is not filled up: "中中" at width 3 gives one "中".
            if (used + len > width)
                break;
            cut += piece;
            used += len;
            i += step - 1;
        }
        return cut;
    }
    // The gap counts bytes while each fill adds one character, so the full width is met only when
    // fill takes a single GBK byte. "ab" centred in width 5 has a gap of 3: one fill before, two
    // after.
    const qsizetype gap = width - bytes.size();
    qsizetype left = 0;
    if (mode == 1)
        left = gap / 2;
    else if (mode == 2)
        left = gap;
    return QString(left, fill) + text + QString(gap - left, fill);
}

void Tvx_StrTools::AppendAndCondition(QString &where, const QString &cond)
{
    if (cond.isEmpty())
        return;
    // Neither side is bracketed, so a condition that contains "or" has to bring its own
    // parentheses.
    if (!where.isEmpty())
        where += QStringLiteral(" and ");
    where += cond;
}

QString Tvx_StrTools::ReplaceAll(const QString &text, const QString &from, const QString &to)
{
    // An empty from would match without moving pos, and the loop below would not end.
    if (from.isEmpty() || !text.contains(from, Qt::CaseSensitive))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = text.indexOf(from, pos, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(pos, at - pos);
        out += to;
        // Going on after the match rules out overlaps: replacing "aa" by "b" in "aaa" gives "ba".
        pos = at + from.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

QString Tvx_StrTools::ReplaceTags(const QString &text, QChar startCh, QChar endCh, const TagResolver &resolve)
{
    QString out;
    QStringView rest(text);
    for (;;) {
        const qsizetype s = rest.indexOf(startCh);
        if (s < 0)
            break;
        out += rest.left(s);
        // Searching from s + 1 lets both marks be the same character, as in "#name#".
        const qsizetype e = rest.indexOf(endCh, s + 1);
        if (e < 0) {
            // An unclosed tag takes the whole rest as its name; a failure
            // here leaves nothing, the text ends anyway.
            const QString name = rest.mid(s + 1).toString();
            if (!name.isEmpty() && resolve) {
                try {
                    out += resolve(name);
                } catch (const std::exception &) {
                }
            }
            return out;
        }
        const QString name = rest.mid(s + 1, e - s - 1).toString();
        // An empty name, or any name when no resolver is set, drops the tag with its marks.
        if (!name.isEmpty() && resolve) {
            try {
                out += resolve(name);
            } catch (const std::exception &) {
                out += startCh;
                out += name;
                out += endCh;
            }
        }
        // Moves past the tag, so marks inside a resolved text are not expanded.
        rest = rest.mid(e + 1);
    }
    out += rest;
    return out;
}

qint64 Tvx_StrTools::HexToInt(const QString &text)
{
    QString t = text.toUpper();
    if (t.endsWith(QLatin1Char('H')))
        t.chop(1);
    quint64 v = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return 0;
        // Unsigned, so long input wraps: beyond 16 digits the leading ones fall out, and 16 digits
        // starting with 8 or above come back negative.
        v = v * 16 + quint64(d);
    }
    return qint64(v);
}

bool Tvx_StrTools::IsDigitChar(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool Tvx_StrTools::IsAsciiTextChar(QChar c)
{
    return c.unicode() >= 20 && c.unicode() <= 127;
}

QString Tvx_StrTools::NewGuidHexStr()
{
    const QString g = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    // Counted from 1 in the 38-character braced form. The positions avoid the braces (1, 38) and
    // the hyphens (10, 15, 20, 25), so only hex digits are picked; another toString format would
    // shift them.
    static const int picks[16] = {2, 5, 6, 9, 11, 14, 16, 19, 21, 24, 26, 29, 30, 33, 34, 37};
    QString out;
    out.reserve(16);
    for (int p : picks)
        out += g[p - 1];
    return out;
}

// --- Scrambler -------------------------------------------------------------------------

QString Tvx_StrTools::ScrambleToHex(const QString &text, const QString &key)
{
    return scramble(text, GbkCodec::encode(key));
}

QString Tvx_StrTools::UnscrambleFromHex(const QString &scrambled, const QString &key)
{
    return unscramble(scrambled, GbkCodec::encode(key));
}

QString Tvx_StrTools::ScrambleToHexNoKey(const QString &text)
{
    // With no key bytes rotation returns 0, and only the position offsets apply.
    return scramble(text, QByteArray());
}

QString Tvx_StrTools::UnscrambleFromHexNoKey(const QString &scrambled)
{
    return unscramble(scrambled, QByteArray());
}

// The result points into the caller's characters and must not outlive them; the callers here copy
// it with toString at once. Text of blanks only gives an empty view.
QStringView Tvx_StrTools::TrimBlanks(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace quellix
