#pragma once

// What a test must know of a build under AddressSanitizer and
// UndefinedBehaviorSanitizer (scripts/test's second pass): the same work
// takes several times longer there, and freed memory stays in the
// sanitizer's quarantine instead of going back. A check whose measure the
// sanitizer changes states its bound for the plain build and lets this say
// how far the sanitized one stretches it.
namespace quellix::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// How many times the time of the same work grows under the sanitizers: the
// receipt filler's bound cases take 6.0 s in the plain build and 51 s in the
// sanitized one, side by side on the same machine.
inline constexpr int kSanitizerSlowdown = kSanitized ? 10 : 1;

} // namespace quellix::test
