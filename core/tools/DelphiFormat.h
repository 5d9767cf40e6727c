#pragma once

#include <QString>
#include <QVariantList>

namespace quellix {

// The one translator for Delphi number formatting, with the process locale
// the program has always run under: thousand separator ",", decimal ".",
// currency "￥" before the amount ("￥-1,234.50" when negative).
//
// Format: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the arguments) and type is one
// of d u x e f g n m s (either case); "%%" is a percent sign. An argument of
// the wrong kind, a missing argument or a bad specifier raises EConvertError.
// Integers are accepted where a float is expected; a float where an integer
// is expected is refused, since the original refused it too and silently
// cutting an amount would hide a mistake.
//
// %f, %n and %m round the value's 18-digit decimal form, %e and %g round to
// their precision (15 by default), halves away from zero.
QString Format(const QString &format, const QVariantList &args);

// FormatFloat: up to three sections (positive;negative;zero) of "0", "#",
// ".", ",", "E+"/"E-"/"e+"/"e-" and literal or quoted text. The value is
// read to 15 significant digits and rounded halves away from zero, so 2.675
// with "0.00" shows 2.68, as the cashier reads it. An empty format gives
// FloatToStr.
QString FormatFloat(const QString &format, double value);

// The shortest general form with 15 significant digits: "12.5", "1E20",
// "1.5E-5".
QString FloatToStr(double value);

// Reads a decimal number ("  -1.5e3 "); anything else raises EConvertError.
double StrToFloat(const QString &text);

} // namespace quellix
