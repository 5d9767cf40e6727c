#pragma once

#include <QString>

namespace quellix {

// A card password or safe key kept as a one-way hash: the slow salted form
// of every password (PasswordHash). The chain's stand-in server keeps its
// cards' secrets so, hands that form to the card mirror, and both check a
// typed text against it. An empty secret stays empty (a card without
// password takes only an empty one). Values kept before, the fast
// "s1$" + salt + "$" + SHA-256 form or a plain text, still match and are
// re-made by the holder of the row at their next right check.
class CardSecretHash
{
public:
    CardSecretHash() = delete;

    static QString Make(const QString &secret);
    // Any hashed form, the old fast one included.
    static bool IsHash(const QString &stored);
    // A stored value that is no hash (a row from before hashing) is
    // compared as it is.
    static bool Matches(const QString &stored, const QString &secret);
    // True for a non-empty value that is not in the slow form: after a
    // right check it is replaced by Make().
    static bool NeedsRehash(const QString &stored);
};

} // namespace quellix
