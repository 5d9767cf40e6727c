#pragma once

#include <QString>

namespace quellix {

// The proof that a caller holds the chain server's SMS log-in key, made
// without the key crossing the wire: HMAC-SHA256 under the key of the
// one-time token the server handed out, in lower-case hex. The SMS log-in's
// own answer is scrambled as the SMS service reads it and hides its text
// from a casual look only; the shop's account entry checks the key on its
// own door with this, so an eavesdropper learns nothing it could read the
// key back from.
class SmsKeyProof
{
public:
    SmsKeyProof() = delete;
    // The key as entered and kept: the braces and hex digits of a GUID,
    // trimmed and in capitals (the server makes it in capitals, and the
    // log-in scrambles with it as kept).
    static QString CanonicalKey(const QString &given);
    // '' for an empty key or token.
    static QString Make(const QString &key, const QString &token);
    // Whether the proof is the key's for the token, compared in a time that
    // does not tell how much of it was right; false for an empty one.
    static bool Matches(const QString &key, const QString &token, const QString &proof);
};

} // namespace quellix
