#pragma once

#include <optional>

namespace quellix {

// The uses a count card gets for money paid into it: money x uses per price
// / price, cut to whole uses. The server books a deposit this way, so the
// card windows and the local mirror must give the same count.
class CountCardUses
{
public:
    CountCardUses() = delete;

    // Nothing for a type without a positive price per use: such a type
    // cannot turn money into uses (and a negative price would take uses away).
    static std::optional<int> ForMoney(double money, double timeRate, double timeMoney);
};

} // namespace quellix
