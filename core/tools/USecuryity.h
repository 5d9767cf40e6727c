#pragma once

#include <QString>

namespace quellix {

// The running-sum scrambler: a random seed, then each GBK byte folded into a
// running sum and mixed with the cycled key. Hides text from a casual look
// (SMS answers, page addresses); it is no cryptographic protection.
class USecuryity
{
public:
    // An empty key means the built-in key "vk_1946".
    static QString EncodeStr(const QString &text, const QString &key = QString());
    // Never raises: any malformed input gives ''.
    static QString DecodeStr(const QString &scrambled, const QString &key = QString());
};

} // namespace quellix
