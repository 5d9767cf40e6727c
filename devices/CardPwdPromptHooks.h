#pragma once

namespace quellix {

// What a fingerprint verification tells the card password prompt the
// readers show (the prompt itself is handed to each reader as it is made).
struct CardPwdPromptHooks
{
    // Fingerprint verification answers the current prompt (its picture shows).
    static bool FingerPromptShown;
};

} // namespace quellix
