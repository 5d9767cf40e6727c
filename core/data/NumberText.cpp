/*
 * Converts cell texts to numbers in two stages. A strict fast path accepts only forms it can read
 * completely, and every text it declines goes unchanged to QStringView's own conversion, which
 * then also decides `ok`. A failure here therefore means "not plain", not "not a number".
 */
#include "NumberText.h"

#include <QString>

#include <charconv>
#include <climits>
#include <system_error>

namespace quellix {

namespace {

// "-?[0-9]{1,18}" read into `out`; false for any other text.
bool plainInteger(QStringView text, qlonglong *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    if (negative)
        ++i;
    // Eighteen digits stay below 10^18, so the sum in the loop cannot overflow a qlonglong; an
    // empty text or a lone "-" stops here too.
    if (n - i < 1 || n - i > 18)
        return false;
    qlonglong v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = negative ? -v : v;
    return true;
}

} // namespace

int NumberText::toInt(QStringView text, bool *ok)
{
    qlonglong v = 0;
    // "3000000000" is plain but beyond an int, so it falls through and Qt reports the failure.
    if (plainInteger(text, &v) && v >= INT_MIN && v <= INT_MAX) {
        *ok = true;
        return int(v);
    }
    return text.toInt(ok);
}

qlonglong NumberText::toLongLong(QStringView text, bool *ok)
{
    qlonglong v = 0;
    if (plainInteger(text, &v)) {
        *ok = true;
        return v;
    }
    return text.toLongLong(ok);
}

double NumberText::toDouble(QStringView text, bool *ok)
{
    // Only texts that start with a digit, a point or a minus sign: Qt reads
    // blanks, a plus sign, "inf" and "nan" by rules of its own.
    const qsizetype n = text.size();
    // The upper bound keeps the text within the 64-byte buffer.
    if (n > 0 && n < 64) {
        const char16_t first = text[0].unicode();
        if ((first >= u'0' && first <= u'9') || first == u'.' || first == u'-') {
            char buffer[64];
            bool ascii = true;
            for (qsizetype i = 0; i < n && ascii; ++i) {
                const char16_t c = text[i].unicode();
                ascii = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
                buffer[i] = char(c);
            }
            if (ascii) {
                double v = 0;
                const auto r = std::from_chars(buffer, buffer + n, v, std::chars_format::general);
                // The whole text must be consumed: "1-2" stops after "1" and is left to Qt, as is
                // a value out of range.
                if (r.ec == std::errc() && r.ptr == buffer + n) {
                    *ok = true;
                    return v;
                }
            }
        }
    }
    return text.toDouble(ok);
}

} // namespace quellix
