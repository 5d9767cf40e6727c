#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

// The pure helpers behind the system module's money and name services: the
// amount in capital numerals for printed bills, the small-change split, the
// character kind of a text and the names of pay modes and points changes.
// Keeps no state; the system module forwards to it with its own look-ups.
class MoneyText
{
public:
    // The amount cut to whole cents in capital numerals ("壹佰元零伍角整");
    // '' above 9999999999999.99, "零元" for 0, "负" before a negative amount.
    static QString MoneyToChineseUpper(double amount);
    // Splits off the small change below `limit`: a fraction at or above the
    // limit is carried up (carryUp) or left whole; rest is rounded to cents.
    static void SplitAmountInteger(double amount, double limit, bool carryUp, double &whole, double &rest);
    // Both rounded to cents: 1 equal, 2 a smaller, 3 a larger.
    static int CompareMoney(double a, double b);
    // One byte per pair of hex digits (the cash-drawer command); an odd last
    // character is ignored; a pair that is not hexadecimal raises EConvertError.
    static QByteArray HexToBytes(const QString &text);
    // Over the GBK bytes: 0 only digits, 1 only upper-case letters, 2 only
    // lower-case letters, 3 only bytes of 127 and above, 4 any other ASCII
    // character present, -1 any other mixture or the empty text.
    static int GetTextCharKind(const QString &text);

    // Answers the name of a user-defined pay mode, '' when it is not defined.
    using ExtraPayModeNameLookup = std::function<QString(int)>;
    // The fixed names of pay modes 1-11 and 10000; other codes go to `extra`.
    static QString GetPayModeName(int payMode, const ExtraPayModeNameLookup &extra);

    // Kinds of the member points log: names, signs and the combo-box lists.
    static QString GetCentChangeKindName(int kind);
    static int GetCentChangeSign(int kind);
    static void FillCentChangeKinds(QStringList &list);
    static void FillCentChangeKindIDs(QStringList &list);
};

} // namespace quellix
