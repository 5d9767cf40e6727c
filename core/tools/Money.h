#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quellix {

// Every rounding of an amount goes through these, so bills, payments and
// commission agree to the cent. Amounts are doubles, as the rules are written.
class Money
{
public:
    // Below this an amount counts as zero (half a cent).
    static constexpr double ZeroThreshold = 0.005;

    // Round(value x 100) / 100 with exact halves to the even cent.
    static double round(double value);
    // Rounds to `digits` decimals, halves to even.
    static double roundTo(double value, int digits);
    // Cuts toward zero at whole cents; a tolerance of 1e-6 cent keeps 1.15
    // (stored as 1.1499999...) at 1.15 instead of 1.14.
    static double trunc(double value);
    // Both rounded to cents: 1 equal, 2 a smaller, 3 a larger.
    static int compare(double a, double b);
    static bool isZero(double value);

    // No amount of a salon comes near this; a larger one is no amount.
    static constexpr double MaxAmount = 1e12;
    // A finite number no further from zero than MaxAmount.
    static bool isValidAmount(double value);
    // An amount read from a request, a reply or a file others wrote: blank
    // reads 0; "nan", "inf", a text that is not a number or one out of range
    // read nothing, so the caller refuses it.
    static std::optional<double> parse(QStringView text);
    // The same, raising quellix::Exception ("金额有误: '<text>'") for nothing.
    static double fromText(QStringView text);
    // What a typed amount that is no amount (not a number, infinite, out of
    // range) is refused with, wherever money or a quantity is typed.
    static QString wrongAmountText() { return QStringLiteral("金额有误"); }
};

inline double RoundMoney(double value) { return Money::round(value); }
inline double TruncMoney(double value) { return Money::trunc(value); }
inline int CompareMoney(double a, double b) { return Money::compare(a, b); }
inline bool IsZeroMoney(double value) { return Money::isZero(value); }

} // namespace quellix
