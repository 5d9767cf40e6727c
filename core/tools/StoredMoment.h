#pragma once

#include <QDate>
#include <QStringView>
#include <QTime>

namespace quellix {

// The parts of a moment as the database stores it, "yyyy-MM-dd HH:mm:ss",
// read from their digits: record sets and long sheets carry one per cell,
// and the general date parser (with its time-zone look-up) costs more than
// the rest of handling the cell.

namespace stored_moment_detail {

// The number written by `count` digits from `from`, or -1.
inline int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    if (text.size() < from + count)
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace stored_moment_detail

// The day "yyyy-MM-dd" at the start of `text`; invalid when it is not one.
inline QDate StoredDay(QStringView text)
{
    using stored_moment_detail::digitsAt;
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    return QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
}

// The time of day "HH:mm:ss" from position `from` of `text`; invalid when
// it is not one.
inline QTime StoredTime(QStringView text, qsizetype from)
{
    using stored_moment_detail::digitsAt;
    if (text.size() < from + 8 || text[from + 2] != u':' || text[from + 5] != u':')
        return {};
    return QTime(digitsAt(text, from, 2), digitsAt(text, from + 3, 2), digitsAt(text, from + 6, 2));
}

} // namespace quellix
