#include "CountCardUses.h"

#include <cmath>

namespace quellix {

std::optional<int> CountCardUses::ForMoney(double money, double timeRate, double timeMoney)
{
    if (!(timeMoney > 0))
        return std::nullopt;
    // The tolerance keeps 60 x 10 / 30 at 20 where the double gives 19.999...
    return int(std::trunc(money * timeRate / timeMoney + 1e-9));
}

} // namespace quellix
