#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// A moment as the rules compute with it: days since 1899-12-30, the fraction
// being the time of day. QDateTime (naive local time) is used everywhere else;
// this type exists for the arithmetic the rules are written in.
class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : m_value(value) {}

    static TDateTime fromQDateTime(const QDateTime &dt);
    static TDateTime fromDate(const QDate &date);
    static TDateTime encodeDate(int year, int month, int day);
    static TDateTime encodeTime(int hour, int minute, int second, int msec = 0);

    constexpr double value() const { return m_value; }
    QDateTime toQDateTime() const;
    QDate date() const;
    QTime time() const;
    // The whole days part and the time-of-day part, as Delphi's Trunc/Frac
    // of the value (time of a negative value counts forward from midnight).
    TDateTime datePart() const;
    TDateTime timePart() const;
    // 1 Sunday ... 7 Saturday.
    int dayOfWeek() const;

    constexpr TDateTime operator+(double days) const { return TDateTime(m_value + days); }
    constexpr TDateTime operator-(double days) const { return TDateTime(m_value - days); }
    constexpr double operator-(TDateTime other) const { return m_value - other.m_value; }
    constexpr bool operator==(const TDateTime &) const = default;
    constexpr auto operator<=>(const TDateTime &) const = default;

private:
    double m_value = 0.0;
};

// Dates as the database stores them: "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd".
class DbDate
{
public:
    static QString toText(const QDateTime &dt);
    static QString toDateText(const QDate &d);
    // A bound of a range over a column that holds days ("yyyy-MM-dd") in
    // some rows and moments in others: compared as text, it selects what
    // datetime(column) against the moment would, and keeps the column's index.
    // A midnight is written as the bare day, which sorts before every text of
    // that day and after every text of the day before.
    static QString toBoundText(const QDateTime &dt);
    // Accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" with an
    // optional ".zzz" or a "T" between date and time; invalid otherwise.
    static QDateTime fromText(const QString &text);
};

// Delphi's FormatDateTime over the process formats the start-up sets (date
// separator "-", short date "yyyy-MM-dd", time separator ":", short time
// "HH:mm:ss"). Letters are case-blind; "m" right after an hour is minutes; "/"
// and ":" give the separators; quoted text is copied.
QString FormatDateTime(const QString &format, const QDateTime &dt);
QString FormatDateTime(const QString &format, TDateTime dt);

} // namespace quellix
