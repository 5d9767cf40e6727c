#pragma once

#include <QString>

namespace quellix {

class DbConnection;

// How a user's password and hint answer are kept: Argon2id hashes in
// vhrPassword and vhrPrompt, never the text itself. An answer stored as
// plain text by an older database is replaced by its hash on its first
// right answer, like passwords are at log-in.
class SysUserSecrets
{
public:
    SysUserSecrets() = delete;

    // Stores the hash of a new password ('' when the text is empty).
    static void SetPassword(DbConnection &db, int userId, const QString &password);
    // What vhrPrompt stores for an answer ('' for none).
    static QString HashAnswer(const QString &answer);
    // True when the text is the user's answer (exact, untrimmed).
    static bool CheckAnswer(DbConnection &db, int userId, const QString &answer);
    // True when a stored hash or legacy plain text matches the typed text.
    static bool Matches(const QString &stored, const QString &typed);
};

} // namespace quellix
