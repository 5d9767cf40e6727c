#pragma once

#include <QVariant>

#include <optional>
#include <utility>

namespace quellix::commission {

// The gain type codes of the rule tables, the same two the common services
// module holds (the data access library does not link it): a rate in percent
// of the base, or a fixed amount. Every other code means "not set".
constexpr int GainByRate = 19;
constexpr int GainByValue = 20;

// A rule's (rate, fixed value) pair.
using RatePair = std::pair<double, double>;

// A gain column pair that is set: the value is not null and its type is one
// of the two codes.
inline std::optional<RatePair> GainPair(const QVariant &type, const QVariant &value)
{
    if (value.isNull() || type.isNull())
        return std::nullopt;
    const int code = type.toInt();
    if (code == GainByRate)
        return RatePair{value.toDouble(), 0.0};
    if (code == GainByValue)
        return RatePair{0.0, value.toDouble()};
    return std::nullopt;
}

} // namespace quellix::commission
