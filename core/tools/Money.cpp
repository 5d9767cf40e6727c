#include "Money.h"

#include "Exceptions.h"

#include <QLocale>

#include <cfenv>
#include <cmath>

namespace quellix {

double Money::roundTo(double value, int digits)
{
    // The product is taken in extended precision, as the original's x87 code
    // did: 2.675 is stored just below the half and must stay 2.67.
    const long double scale = std::pow(10.0L, digits);
    // nearbyint honours the current rounding mode, which is to-nearest-even
    // unless someone changed it; say so explicitly.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = double(std::nearbyintl(static_cast<long double>(value) * scale) / scale);
    std::fesetround(saved);
    return r == 0.0 ? 0.0 : r; // no negative zero on bills
}

double Money::round(double value)
{
    return roundTo(value, 2);
}

double Money::trunc(double value)
{
    const double cents = value * 100.0;
    const double eps = 1e-6;
    const double cut = cents >= 0 ? std::floor(cents + eps) : std::ceil(cents - eps);
    const double r = cut / 100.0;
    return r == 0.0 ? 0.0 : r;
}

int Money::compare(double a, double b)
{
    const double ra = round(a);
    const double rb = round(b);
    if (std::fabs(ra - rb) < 0.001)
        return 1;
    return ra < rb ? 2 : 3;
}

bool Money::isZero(double value)
{
    return std::fabs(value) < ZeroThreshold;
}

bool Money::isValidAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxAmount;
}

std::optional<double> Money::parse(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !isValidAmount(value))
        return std::nullopt;
    return value == 0.0 ? 0.0 : value;
}

double Money::fromText(QStringView text)
{
    if (const auto value = parse(text))
        return *value;
    throw Exception(wrongAmountText() + QStringLiteral(": '%1'").arg(text.left(40)));
}

} // namespace quellix
