#pragma once

#include <functional>

namespace quellix {

// The modal prompt shown while the card holder types a card password on the
// keyboard. The readers only reach it through these hooks, which the prompt
// form installs at start-up (tests script them).
struct CardPwdPromptHooks
{
    // Shows the prompt of the kind modally; true when the holder cancelled.
    static std::function<bool(int promptKind)> Ask;
    // Ends the open prompt as finished; nothing when none is open.
    static std::function<void()> CloseByDevice;
    // Fingerprint verification answers the current prompt (its picture shows).
    static bool FingerPromptShown;
};

} // namespace quellix
