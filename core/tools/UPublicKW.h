#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace quellix {

// Shared utility routines that did not belong to any tool class: GUID texts,
// the text between two marks, full-width to half-width, the program's folder
// and two number conversions. Keeps no state.
class UPublicKW
{
public:
    // A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    static QString NewGuidStr();
    // The text between the first `startCh` and the first `endCh` after it;
    // '' for a blank text or when either mark is missing.
    static QString GetBetween(const QString &text, QChar startCh, QChar endCh);
    // GBK full-width ASCII (row 0xA3) becomes ASCII; the full-width blank
    // becomes three blanks; every other character is kept.
    static QString FullWidthToHalfWidth(const QString &text);
    // The program's home with a trailing separator.
    static QString GetExePath();
    // The integer part of |x| from its shortest decimal text; a text that
    // needs an exponent or a part beyond 32 bits raises EConvertError.
    static int AbsIntPart(double x);
    // 0 for a null value, else the value's text read as a number (an empty
    // or non-numeric text raises EConvertError).
    static double VarToFloatDef0(const QVariant &value);

    // The computer's current date (dateOnly) or date and time; not the
    // business clock.
    static QDateTime NowOrDate(bool dateOnly);
    // Whether a typed value reads as a date (a date-time with withTime) from
    // the year 1900 on; false for a null value, true for a date value.
    static bool IsValidDateValue(const QVariant &value, bool withTime);
    // The birthday edit "    -  -  " (the year may be blank): month 1..12
    // after the first "-" and a day 1..31 in the last two characters.
    static bool IsValidMonthDay(const QString &text);
};

} // namespace quellix
