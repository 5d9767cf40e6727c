#pragma once

#include <QString>

namespace quellix {

// What the device modules ask of the program: its log (refused card
// passwords, failed template saves), the question beep when a finger
// touches the sensor, and a new sign for a card being made. Start-up
// implements it over the system module; tests keep what they are told.
class IDeviceServices
{
public:
    virtual ~IDeviceServices() = default;

    virtual void Log(const QString &text) = 0;
    virtual void Beep() = 0;
    virtual QString NewCardSign() = 0;
};

} // namespace quellix
