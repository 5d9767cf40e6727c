#pragma once

namespace quellix {

// The modal prompt shown while the card holder types a card password on the
// keyboard, as the readers drive it. The prompt form implements it and
// installs itself at start-up; tests script it.
class ICardPwdPrompt
{
public:
    virtual ~ICardPwdPrompt() = default;

    // Shows the prompt of the kind modally; true when the holder cancelled.
    virtual bool Ask(int promptKind) = 0;
    // Ends the open prompt as finished; nothing when none is open.
    virtual void CloseByDevice() = 0;
};

} // namespace quellix
