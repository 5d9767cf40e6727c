#pragma once

namespace quellix {

class Tdm_Common;
class TDMSysWeb;
class TDMSysUpgrade;

// Joins the common services to the message service: queued messages,
// SMS results and questions, and the upgrade prompts appear as message
// boxes. Start-up calls it once the modules exist.
class CommonUiWiring
{
public:
    CommonUiWiring() = delete;

    static void wireCommonUi(Tdm_Common &common);
    static void wireWebUi(TDMSysWeb &web);
    static void wireUpgradeUi(TDMSysUpgrade &upgrade);
};

} // namespace quellix
