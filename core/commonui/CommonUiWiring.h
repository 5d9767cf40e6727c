#pragma once

namespace quellix {

class Tdm_Common;
class TDMSysUpgrade;

// Joins the common services to the message service: queued messages and
// the upgrade prompts appear as message boxes. Start-up calls it once the modules exist.
class CommonUiWiring
{
public:
    CommonUiWiring() = delete;

    static void wireCommonUi(Tdm_Common &common);
    // An upgrade check the user waits on shows its wait panel after this long.
    static constexpr int UpgradeWaitDelayMSec = 400;
    static void wireUpgradeUi(TDMSysUpgrade &upgrade);
};

} // namespace quellix
