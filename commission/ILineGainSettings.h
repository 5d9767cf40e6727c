#pragma once

#include "SaleLineGains.h"

namespace quellix {

// The shop's settings a line is priced by when its item has no calculation
// mode of its own. The cashier's module keeps them (some it caches for the
// run), so it hands them over rather than this folder reading them again.
class ILineGainSettings
{
public:
    virtual ~ILineGainSettings() = default;

    virtual SaleLineGains::Params ShopGainParams() = 0;
    virtual SaleLineGains::TurnoverParams ShopTurnoverParams() = 0;
};

} // namespace quellix
