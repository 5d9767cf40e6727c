#pragma once

#include <QString>

namespace quellix {

// The slow, salted one-way form every password of the system is kept in
// (users, the shared card password, card passwords and safe keys): an
// Argon2id string, so a copy of a database or a backup gives a guesser
// nothing he could try quickly.
class PasswordHash
{
public:
    PasswordHash() = delete;

    // '' for an empty text: an empty password stays empty.
    static QString Make(const QString &text);
    static bool IsHash(const QString &stored);
    // False for an empty text.
    static bool Matches(const QString &hash, const QString &text);

    // The test programs make thousands of passwords; at the interactive cost
    // each one takes 64 MiB and a tenth of a second, which made the password
    // tests most of the suite's time. A hash keeps its own cost, so checks
    // read it back alike. Never called by the program.
    static void UseCheapCostForTests();
};

} // namespace quellix
