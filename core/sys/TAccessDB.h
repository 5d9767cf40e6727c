#pragma once

#include <QString>

namespace quellix {

// Compacts the database file in place (VACUUM), between the shell's closing
// and reopening of the connections.
class TAccessDB
{
public:
    TAccessDB() = delete;

    // True when the file was compacted. False, with the file as it was, when
    // it is missing, not a database, or busy in another connection's
    // transaction. The password is accepted for the callers' sake; SQLite
    // files carry none.
    static bool CompactDatabase(const QString &databaseFile, const QString &password = {});
};

} // namespace quellix
