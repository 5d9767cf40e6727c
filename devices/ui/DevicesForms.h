#pragma once

#include "devices/ICCardMaking.h"

namespace quellix {

class TDMSys;
class Tdm_CardDevice;
class TdmSystemWin;

// What the device screens use, handed in by start-up.
struct DevicesFormServices
{
    TDMSys *sys = nullptr;
    Tdm_CardDevice *device = nullptr;
    MadeCardRegister madeCards;
};

// Gives start-up the openers of the device screens: IC card making (315).
class DevicesForms
{
public:
    DevicesForms() = delete;
    static void Register(TdmSystemWin &systemWin, const DevicesFormServices &services);
};

} // namespace quellix
