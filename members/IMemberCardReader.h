#pragma once

#include <QString>

#include <optional>

namespace quellix {

// The card in the workstation's reader, where a made card stands for the
// member's password: its number when the card device is set up for that, a
// card is in the reader and it carries the system's record; nothing
// otherwise. Start-up implements it over the card device.
class IMemberCardReader
{
public:
    virtual ~IMemberCardReader() = default;

    virtual std::optional<QString> CardInReader() = 0;
};

} // namespace quellix
