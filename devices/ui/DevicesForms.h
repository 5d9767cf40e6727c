#pragma once

#include "devices/ICCardMaking.h"

namespace quellix {

class TDMSys;
class TDM_VisualCard;
class Tdm_CardDevice;
class FunctionRegistry;

// What the device screens use, handed in by start-up.
struct DevicesFormServices
{
    TDMSys *sys = nullptr;
    Tdm_CardDevice *device = nullptr;
    MadeCardRegister *madeCards = nullptr;
    TDM_VisualCard *visualCard = nullptr;
};

// Gives start-up the openers of the device screens: IC card making (315)
// and visual-card making (322).
class DevicesForms
{
public:
    DevicesForms() = delete;
    static void Register(FunctionRegistry &systemWin, const DevicesFormServices &services);
};

} // namespace quellix
