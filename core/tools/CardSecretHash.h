#pragma once

#include <QString>

namespace quellix {

// A card password or safe key kept as a one-way hash with a salt of its own:
// "s1$" + salt + "$" + SHA-256 of salt and text, in hex. The chain's
// stand-in server keeps its cards' secrets so, hands that form to the card
// mirror, and both check a typed text against it; an empty secret stays
// empty (a card without password takes only an empty one).
class CardSecretHash
{
public:
    CardSecretHash() = delete;

    static QString Make(const QString &secret);
    static bool IsHash(const QString &stored);
    // A stored value that is no hash (a row from before hashing) is
    // compared as it is.
    static bool Matches(const QString &stored, const QString &secret);
};

} // namespace quellix
