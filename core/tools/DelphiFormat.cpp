/*
 * Turns numbers into text in two ways: Format fills printf-like specs such as "%8.2f" from an
 * argument list, and FormatFloat follows a picture such as "#,##0.00;(0.00)". Both first turn a
 * double into a Decimal, a string of digits with an exponent, then round that string and lay its
 * digits out, so rounding and padding happen on decimal text and not on binary values. FloatToStr
 * gives the plain general form, and StrToFloat reads text back. Bad formats, unsuitable arguments
 * and unreadable numbers end in EConvertError.
 */
#include "DelphiFormat.h"

#include "EConvertError.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quellix {
namespace {

const QChar kThousand = QLatin1Char(',');
const QChar kDecimal = QLatin1Char('.');
const QString kCurrency = QStringLiteral("￥");

// A value as decimal digits: 0.d1d2d3... x 10^exponent.
struct Decimal
{
    bool negative = false;
    QByteArray digits; // no trailing zeros; empty for zero
    // Can be zero or negative: 123.4 is "1234" with exponent 3, and 0.05 is "5" with exponent -1.
    int exponent = 0;
    bool nan = false;
    bool inf = false;
    bool isZero() const { return digits.isEmpty() && !nan && !inf; }
};

// The digit at a position of the decimal's digits ('0' outside them), so
// every text of a number pads the same way.
QLatin1Char digitAt(const Decimal &d, int index)
{
    return QLatin1Char(index >= 0 && index < d.digits.size() ? d.digits[index] : '0');
}

// Keeps the rule that zero has empty digits and exponent 0, which isZero and the layout code rely
// on.
void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

// Reads the digits off a "%e" text: 123.4 prints as 1.234...e+02, giving "1234" and exponent 2 + 1
// = 3. The extra one is there because the Decimal's point stands before its first digit. The
// precision decides how much binary noise is visible to later rounding.
Decimal toDecimal(double v, int precision)
{
    Decimal d;
    if (std::isnan(v)) {
        d.nan = true;
        return d;
    }
    d.negative = std::signbit(v);
    if (std::isinf(v)) {
        d.inf = true;
        return d;
    }
    if (v == 0.0) {
        // Negative zero loses its sign here, so it never prints as "-0".
        d.negative = false;
        return d;
    }
    char buf[64];
    // The buffer holds 64 characters, ample for the at most 18 digits the callers ask for.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps `decimals` digits after the point, halves away from zero.
void roundDecimals(Decimal &d, int decimals)
{
    if (d.nan || d.inf)
        return;
    // The number of leading digits that survive. For 2.345 with two decimals the digits are "2345"
    // and the exponent 1, so keep is 3, the "5" at index 3 rounds up and the result is 2.35.
    const int keep = d.exponent + decimals;
    if (d.digits.size() <= keep)
        return;
    // Even the first digit lies beyond the rounding place: 0.04 to no decimals has exponent -1 and
    // becomes zero. With keep at exactly 0 the first digit still decides, so 0.6 becomes 1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        // A carry drops each trailing 9 instead of writing a 0, since digitAt supplies the missing
        // zeros: 1.96 to one decimal goes from "19" to "2".
        while (i >= 0 && d.digits[i] == '9') {
            d.digits.truncate(i);
            --i;
        }
        if (i < 0) {
            // Every kept digit was a 9, or none was kept, so the number gains a place: 9.99 to one
            // decimal becomes "1" with exponent 2, which is 10.
            d.digits = "1";
            d.exponent += 1;
        } else {
            d.digits[i] = char(d.digits[i] + 1);
        }
    }
    stripTrailingZeros(d);
}

// Passing count - exponent as the decimals makes keep in roundDecimals equal count. Zero is left
// out because it has no significant digits.
void roundSignificant(Decimal &d, int count)
{
    if (!d.isZero() && !d.nan && !d.inf)
        roundDecimals(d, count - d.exponent);
}

QString specialText(const Decimal &d)
{
    if (d.nan)
        return QStringLiteral("NAN");
    return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupThousands(const QString &intPart)
{
    QString out;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += intPart[i];
        // Counts the digits still to come, so the groups form from the right: "1234567" gives
        // 1,234,567.
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += kThousand;
    }
    return out;
}

// The unsigned fixed text of a rounded decimal.
QString fixedDigits(const Decimal &d, int decimals, bool thousands)
{
    QString intPart;
    if (d.exponent > 0) {
        for (int i = 0; i < d.exponent; ++i)
            intPart += digitAt(d, i);
    } else {
        intPart = QStringLiteral("0");
    }
    if (thousands)
        intPart = groupThousands(intPart);
    if (decimals <= 0)
        return intPart;
    QString frac;
    for (int k = 0; k < decimals; ++k) {
        // With a negative exponent the index starts below zero and digitAt answers "0" there,
        // which gives the zeros after the point: 0.05 reads indexes -1 and 0, so "05".
        const int idx = d.exponent + k;
        frac += digitAt(d, idx);
    }
    return intPart + kDecimal + frac;
}

// minDigits only pads: 5 with three digits is "005", while a longer exponent is written whole.
QString exponentText(int e, int minDigits, bool alwaysSign)
{
    QString out;
    if (e < 0)
        out += QLatin1Char('-');
    else if (alwaysSign)
        out += QLatin1Char('+');
    QString digits = QString::number(std::abs(e));
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    return out + digits;
}

QString fixedText(double v, int decimals, bool thousands)
{
    // Eighteen digits show the binary value nearly as it is: 1.005 is held as 1.00499999999999989,
    // so two decimals give 1.00. FormatFloat starts from 15 digits and gets 1.01.
    Decimal d = toDecimal(v, 18);
    if (d.nan || d.inf)
        return specialText(d);
    roundDecimals(d, decimals);
    const QString body = fixedDigits(d, decimals, thousands);
    // The sign is checked after rounding, so -0.004 with two decimals prints "0.00" and not
    // "-0.00".
    return (d.negative && !d.isZero()) ? QLatin1Char('-') + body : body;
}

// Here the precision counts all significant digits, the one before the point included: 1234.5 with
// precision 3 is 1.23E+003. A precision of 0 is raised to 1.
QString scientificText(double v, int precision)
{
    precision = qBound(1, precision, 18);
    Decimal d = toDecimal(v, 18);
    if (d.nan || d.inf)
        return specialText(d);
    roundSignificant(d, precision);
    QString m;
    m += QLatin1Char(d.digits.isEmpty() ? '0' : d.digits[0]);
    if (precision > 1) {
        m += kDecimal;
        for (int i = 1; i < precision; ++i)
            m += digitAt(d, i);
    }
    // The mantissa shows one digit before the point while the Decimal has none there, hence the
    // minus one.
    const int e = d.isZero() ? 0 : d.exponent - 1;
    const QString out = m + QLatin1Char('E') + exponentText(e, 3, true);
    return (d.negative && !d.isZero()) ? QLatin1Char('-') + out : out;
}

// Chooses between plain and exponent form by size and shows no trailing zeros. With precision 15,
// 0.0001 has exponent -3 and stays plain, 0.00001 has -4 and turns into 1E-5, and 1e15 has 16 and
// turns into 1E15.
QString generalText(double v, int precision, int minExpDigits)
{
    precision = qBound(1, precision, 18);
    Decimal d = toDecimal(v, qMin(precision, 17));
    if (d.nan || d.inf)
        return specialText(d);
    roundSignificant(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    QString body;
    const int e = d.exponent;
    if (e > precision || e < -3) {
        body += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            body += kDecimal + QString::fromLatin1(d.digits.mid(1));
        body += QLatin1Char('E') + exponentText(e - 1, minExpDigits, false);
    } else if (e <= 0) {
        // An exponent of -e means that many zeros directly after the point: 0.0001 is "0." + "000"
        // + "1".
        body = QStringLiteral("0.") + QString(-e, QLatin1Char('0')) + QString::fromLatin1(d.digits);
    } else {
        for (int i = 0; i < e; ++i)
            body += digitAt(d, i);
        if (d.digits.size() > e)
            body += kDecimal + QString::fromLatin1(d.digits.mid(e));
    }
    return d.negative ? QLatin1Char('-') + body : body;
}

// --- Format --------------------------------------------------------------------------

bool isIntegerArg(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isUnsignedArg(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isWideArg(const QVariant &v)
{
    const int t = v.typeId();
    // A long counts as wide only where it has 8 bytes, which differs between platforms.
    return t == QMetaType::LongLong || t == QMetaType::ULongLong
        || ((t == QMetaType::Long || t == QMetaType::ULong) && sizeof(long) == 8);
}

bool isFloatArg(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isIntegerArg(v);
}

bool isStringArg(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

// The bits of an integer argument as the platform's unsigned types held them.
quint64 unsignedBits(const QVariant &v)
{
    if (isUnsignedArg(v))
        return v.toULongLong();
    const qint64 s = v.toLongLong();
    // A narrow negative goes through 32 bits first, so an int of -1 shows as FFFFFFFF under "%x"
    // and not as sixteen F.
    return isWideArg(v) ? quint64(s) : quint64(quint32(qint32(s)));
}

// Walks the format once with two cursors: m_pos in the text and m_arg in the arguments. Both
// inputs are held by reference, so an object must not outlive the call it was made for.
class FormatRun
{
public:
    FormatRun(const QString &format, const QVariantList &args) : m_format(format), m_args(args) {}

    QString run()
    {
        const qsizetype n = m_format.size();
        QString out;
        for (m_pos = 0; m_pos < n; ++m_pos) {
            const QChar c = m_format[m_pos];
            if (c != QLatin1Char('%')) {
                out += c;
                continue;
            }
            ++m_pos;
            if (m_pos >= n)
                invalid();
            if (m_format[m_pos] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                continue;
            }
            // oneSpec leaves m_pos on the type letter, and the loop's own step moves past it.
            out += oneSpec();
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(m_format));
    }

    const QVariant &nextArg()
    {
        if (m_arg >= m_args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(m_format));
        return m_args[m_arg++];
    }

    // Digits or "*" at the cursor; -1 when neither is there.
    qint64 number()
    {
        const qsizetype n = m_format.size();
        if (m_pos < n && m_format[m_pos] == QLatin1Char('*')) {
            ++m_pos;
            // A "*" uses up an argument, so the arguments for width and precision come before the
            // value itself: "%*.*f" takes three in that order.
            const QVariant &a = nextArg();
            if (!isIntegerArg(a))
                invalid();
            return a.toLongLong();
        }
        if (m_pos >= n || !m_format[m_pos].isDigit() || m_format[m_pos].unicode() > 0x7f)
            return -1;
        qint64 v = 0;
        while (m_pos < n && m_format[m_pos].unicode() >= u'0' && m_format[m_pos].unicode() <= u'9') {
            // The limit is tested at each digit, so a long run of digits is refused well before v
            // could overflow.
            v = v * 10 + (m_format[m_pos].unicode() - u'0');
            if (v > 1000000)
                invalid();
            ++m_pos;
        }
        return v;
    }

    QString oneSpec()
    {
        const qsizetype n = m_format.size();
        // A leading number is an argument index or a width, and only a following ":" tells which:
        // "%2:5d" takes argument 2 with width 5, "%5d" has just the width.
        qint64 first = number();
        if (m_pos < n && m_format[m_pos] == QLatin1Char(':')) {
            // Moves the cursor for good, so later specs go on from there: after "%1:s" a plain
            // "%s" takes argument 2. A bare ":" means index 0.
            m_arg = first < 0 ? 0 : first;
            ++m_pos;
            first = -1;
        }
        bool left = false;
        if (first < 0 && m_pos < n && m_format[m_pos] == QLatin1Char('-')) {
            left = true;
            ++m_pos;
        }
        qint64 width = first >= 0 ? first : number();
        if (width < -1) { // a negative "*" width justifies left
            left = true;
            width = -width;
        }
        // Stays -1 when there is no point, which lets each type pick its own default; a point
        // without digits means 0.
        qint64 prec = -1;
        if (m_pos < n && m_format[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            prec = number();
            if (prec < 0)
                prec = 0;
        }
        if (m_pos >= n)
            invalid();
        // The letter's case is ignored, so "%X" and "%x" both give upper-case hex digits.
        const char16_t type = QChar::toLower(m_format[m_pos].unicode());
        const QVariant &arg = nextArg();
        QString text;
        switch (type) {
        case u'd': {
            if (!isIntegerArg(arg))
                invalid();
            QString digits;
            bool negative = false;
            if (isUnsignedArg(arg)) {
                digits = QString::number(arg.toULongLong());
            } else {
                const qint64 v = arg.toLongLong();
                negative = v < 0;
                // Negating in unsigned arithmetic also works for the lowest 64-bit value, which
                // has no positive counterpart in qint64.
                digits = negative ? QString::number(quint64(0) - quint64(v)) : QString::number(v);
            }
            // The precision is a minimum count of digits without the sign: "%.5d" of -42 gives
            // "-00042".
            if (prec > digits.size())
                digits.prepend(QString(prec - digits.size(), QLatin1Char('0')));
            text = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case u'u':
        case u'x': {
            if (!isIntegerArg(arg))
                invalid();
            const quint64 bits = unsignedBits(arg);
            text = type == u'u' ? QString::number(bits) : QString::number(bits, 16).toUpper();
            if (prec > text.size())
                text.prepend(QString(prec - text.size(), QLatin1Char('0')));
            break;
        }
        case u'e':
            if (!isFloatArg(arg))
                invalid();
            text = scientificText(arg.toDouble(), prec < 0 ? 15 : int(prec));
            break;
        case u'f':
            if (!isFloatArg(arg))
                invalid();
            // Two decimals by default and 18 at most.
            text = fixedText(arg.toDouble(), prec < 0 ? 2 : int(qMin<qint64>(prec, 18)), false);
            break;
        case u'n':
            if (!isFloatArg(arg))
                invalid();
            text = fixedText(arg.toDouble(), prec < 0 ? 2 : int(qMin<qint64>(prec, 18)), true);
            break;
        case u'm': {
            if (!isFloatArg(arg))
                invalid();
            // The currency sign stands before the sign of the amount.
            text = kCurrency + fixedText(arg.toDouble(), prec < 0 ? 2 : int(qMin<qint64>(prec, 18)), true);
            break;
        }
        case u'g':
            if (!isFloatArg(arg))
                invalid();
            // At least three exponent digits, so 1e20 reads "1E020" here and "1E20" from
            // FloatToStr.
            text = generalText(arg.toDouble(), prec < 0 ? 15 : int(prec), 3);
            break;
        case u's':
            if (!isStringArg(arg))
                invalid();
            text = arg.toString();
            // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && prec < text.size())
                text.truncate(prec);
            break;
        default:
            invalid();
        }
        // The width only pads; a longer text is never cut to it.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        return text;
    }

    const QString &m_format;
    const QVariantList &m_args;
    qsizetype m_pos = 0;
    qsizetype m_arg = 0;
};

// --- FormatFloat -------------------------------------------------------------------------

QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections.append(cur);
    return sections;
}

struct SectionShape
{
    int intCount = 0;      // placeholders before the point
    int requiredInt = 0;   // from the first "0" before the point on
    int fracCount = 0;     // placeholders after the point
    int requiredFrac = 0;  // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
    bool placeholders = false;
};

bool isExponentAt(const QString &s, qsizetype i)
{
    // An "E" counts as an exponent only with a sign right after it; otherwise it is an ordinary
    // literal letter.
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

// First pass over a section: it only counts, so that rounding and digit positions are known before
// any output. For "#,##0.0#" it finds four integer places with one required, two decimals with one
// required, and thousands on.
SectionShape shapeOf(const QString &sec)
{
    SectionShape shape;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = sec.indexOf(c, i + 1);
            // Without a closing quote the rest of the section is literal and the scan ends.
            i = close < 0 ? sec.size() : close;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            shape.placeholders = true;
            if (afterPoint) {
                ++shape.fracCount;
                if (c == QLatin1Char('0'))
                    shape.requiredFrac = shape.fracCount;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = shape.intCount;
                ++shape.intCount;
            }
        } else if (c == kDecimal && !afterPoint) {
            afterPoint = true;
        } else if (c == kThousand) {
            shape.thousands = true;
        } else if (isExponentAt(sec, i)) {
            shape.scientific = true;
            i += 1;
            while (i + 1 < sec.size() && sec[i + 1] == QLatin1Char('0'))
                ++i; // the exponent's digits are not mantissa placeholders
        }
    }
    // From the first "0" on, every place is required: "0##" needs three digits, "##0" only one.
    shape.requiredInt = firstZero < 0 ? 0 : shape.intCount - firstZero;
    return shape;
}

QString formatSection(const QString &sec, double value, bool withMinus, const QString &zeroSection);

// Copies the quoted text that opens at `open` without its quotes; answers
// where the closing quote stands (the end of the section when it is missing).
qsizetype appendQuoted(QString &out, const QString &sec, qsizetype open)
{
    qsizetype close = sec.indexOf(sec[open], open + 1);
    if (close < 0)
        close = sec.size();
    out += QStringView(sec).mid(open + 1, close - open - 1);
    return close;
}

QString literalText(const QString &sec)
{
    QString out;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            i = appendQuoted(out, sec, i);
        else
            out += c;
    }
    return out;
}

// Second pass: rounds the value to the shape, builds its integer and decimal digits, then walks
// the section again and puts them at its placeholders. The digits never carry a sign; withMinus
// says whether this function adds one, which is off for a section written for negatives.
QString formatSection(const QString &sec, double value, bool withMinus, const QString &zeroSection)
{
    const SectionShape shape = shapeOf(sec);
    if (!shape.placeholders)
        return literalText(sec);

    Decimal d = toDecimal(std::fabs(value), 15);
    if (d.nan || d.inf) {
        d.negative = value < 0;
        return specialText(d);
    }
    QString intDigits;
    QString fracDigits;
    QString expText;
    if (shape.scientific) {
        const int mantissaInt = qMax(1, shape.intCount);
        // The mantissa may have several integer places. For "0.00E+00" and 1234.5, three digits
        // remain, "123", and the exponent is 4 - 1 = 3, giving 1.23E+03.
        roundSignificant(d, mantissaInt + shape.fracCount);
        for (int i = 0; i < mantissaInt; ++i)
            intDigits += digitAt(d, i);
        for (int k = 0; k < shape.fracCount; ++k) {
            const int idx = mantissaInt + k;
            fracDigits += digitAt(d, idx);
        }
        const int e = d.isZero() ? 0 : d.exponent - mantissaInt;
        expText = QString::number(e); // placed with its sign and width below
        if (d.isZero())
            intDigits = QString(qMax(shape.requiredInt, 1), QLatin1Char('0'));
    } else {
        roundDecimals(d, shape.fracCount);
        // A value that rounds to zero is shown as zero: 0.001 under "0.00;-0.00;none" gives
        // "none". The call passes an empty zero section, so it cannot recurse again.
        if (d.isZero() && value != 0.0 && !zeroSection.isEmpty())
            return formatSection(zeroSection, 0.0, false, QString());
        for (int i = 0; i < d.exponent; ++i)
            intDigits += digitAt(d, i);
        for (int k = 0; k < shape.fracCount; ++k) {
            const int idx = d.exponent + k;
            fracDigits += digitAt(d, idx);
        }
    }
    // A value below 1 has no integer digits at this point: "0.00" pads 0.5 to "0.50", while "#.00"
    // leaves ".50".
    if (intDigits.size() < shape.requiredInt)
        intDigits.prepend(QString(shape.requiredInt - intDigits.size(), QLatin1Char('0')));
    // Optional decimals go only while they are trailing zeros: under "0.0##" the digits "500" of
    // 1.5 shrink to "5".
    while (fracDigits.size() > shape.requiredFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    const bool zero = d.isZero();

    QString out;
    const qsizetype L = intDigits.size();
    auto emitInt = [&](qsizetype j) {
        out += intDigits[j];
        // Commas go by the digits left to write, so where the comma stands in the picture does not
        // matter.
        const qsizetype left = L - 1 - j;
        if (shape.thousands && !shape.scientific && left > 0 && left % 3 == 0)
            out += kThousand;
    };
    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = appendQuoted(out, sec, i);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fracSeen < fracDigits.size())
                    out += fracDigits[fracSeen];
                ++fracSeen;
            } else {
                // Digits that exceed the placeholders come out at the first one, ahead of any
                // literal between places: 12345 under "00-00" gives "123-45".
                if (intSeen == 0)
                    for (qsizetype j = 0; j < L - shape.intCount; ++j)
                        emitInt(j); // digits beyond the placeholders all show
                // Lines the digits up with the rightmost placeholders; a negative j is an optional
                // place with no digit, which writes nothing.
                const qsizetype j = L - shape.intCount + intSeen;
                if (j >= 0)
                    emitInt(j);
                ++intSeen;
            }
        } else if (c == kDecimal && !afterPoint) {
            afterPoint = true;
            // With no placeholder before the point, this is the only spot where the integer digits
            // can come out: 12.5 under ".00" gives "12.50".
            if (shape.intCount == 0)
                for (qsizetype j = 0; j < L; ++j)
                    emitInt(j);
            // The point disappears with its decimals: 5 under "0.##" is "5".
            if (!fracDigits.isEmpty())
                out += kDecimal;
        } else if (c == kThousand) {
            // only switches the separators on
        } else if (isExponentAt(sec, i)) {
            // "E+" writes a sign for every exponent, "E-" only for negative ones; the zeros after
            // it set the minimum width, up to 4.
            const bool alwaysSign = sec[i + 1] == QLatin1Char('+');
            int digits = 0;
            qsizetype k = i + 2;
            while (k < sec.size() && sec[k] == QLatin1Char('0')) {
                ++digits;
                ++k;
            }
            out += c;
            out += exponentText(expText.toInt(), qMin(digits, 4), alwaysSign);
            i = k - 1;
        } else {
            out += c;
        }
    }
    // The minus goes before leading literals too, and is left out when the rounded value is zero.
    if (withMinus && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString Format(const QString &format, const QVariantList &args)
{
    return FormatRun(format, args).run();
}

// Sections are for positive, negative and zero values, in that order. An empty or absent negative
// or zero section falls back to the first one. NaN fails each comparison and therefore takes the
// first section as well.
QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return FloatToStr(value);
    const QStringList sections = splitSections(format);
    const QString zeroSection = sections.size() >= 3 ? sections[2] : QString();
    if (value == 0.0 && !zeroSection.isEmpty())
        return formatSection(zeroSection, 0.0, false, QString());
    // The negative section gets no automatic minus and must write its own mark: -5 under
    // "0.00;(0.00)" gives "(5.00)".
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(sections[1], value, false, zeroSection);
    return formatSection(sections[0], value, value < 0, zeroSection);
}

QString FloatToStr(double value)
{
    // Fifteen digits drop binary noise, so 0.1 + 0.2 gives "0.3".
    return generalText(value, 15, 0);
}

double StrToFloat(const QString &text)
{
    // Only "." is a decimal separator and grouping commas are refused, so text from "%n" with
    // separators does not read back.
    static const QRegularExpression number(
        QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)? *$"));
    if (!number.match(text).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text of the right shape can still be out of range: "1e999" matches the pattern but fails
    // here.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

} // namespace quellix
