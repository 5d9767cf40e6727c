#pragma once

#include "ICardPwdPrompt.h"

namespace quellix {

// The modal prompt shown while the card holder types a card password on the
// keyboard. The readers only reach it through here; the prompt form installs
// itself at start-up (tests install their script).
struct CardPwdPromptHooks
{
    static ICardPwdPrompt *Prompt;
    // Fingerprint verification answers the current prompt (its picture shows).
    static bool FingerPromptShown;
};

} // namespace quellix
