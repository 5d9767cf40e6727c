#pragma once

#include <QString>

namespace quellix {

// Where the database file is and how every connection to it behaves. Workers
// copy the main connection's settings to open connections of their own.
struct DbSettings
{
    QString databaseFile;       // absolute path of the SQLite file
    int busyTimeoutMs = 5000;   // how long a statement waits for another writer
    bool operator==(const DbSettings &) const = default;
};

} // namespace quellix
