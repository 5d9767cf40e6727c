#pragma once

namespace quellix {

// The card devices whose modules are not built yet: the serial IC card
// machine with keypad (1), the magnetic-stripe reader in keyboard mode (2)
// and the contact memory-card reader (3). Opening one raises "功能尚未提供";
// start-up shows it and goes on without a card device.
class CardMachinesPending
{
public:
    CardMachinesPending() = delete;
    static void Open(int deviceType);
};

} // namespace quellix
