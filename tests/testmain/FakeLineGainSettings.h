#pragma once

#include "commission/ILineGainSettings.h"

namespace quellix::test {

// The shop's line settings as a test sets them; untouched, a line of an
// item without a mode computes nothing.
class FakeLineGainSettings : public ILineGainSettings
{
public:
    SaleLineGains::Params gain;
    SaleLineGains::TurnoverParams turnover;

    SaleLineGains::Params ShopGainParams() override { return gain; }
    SaleLineGains::TurnoverParams ShopTurnoverParams() override { return turnover; }
};

} // namespace quellix::test
