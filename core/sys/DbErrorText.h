#pragma once

#include <QString>

namespace quellix {

// SQLite's own English for the failures a cashier or manager can meet (a
// database another program holds, a full disk, no right to write, a broken
// disk or file) said in the system's words. Other texts (a refused
// constraint, a fault of a statement) are kept as they are.
namespace DbErrorText {
// A full disk, said one way wherever the program meets it.
QString DiskFull();
// A disk that takes no write at all (mounted read-only).
QString ReadOnlyDisk();
// SQLite's disk error (`primaryCode`) told by what the system said to it
// (`systemError`, errno) and by the disk of `databaseFile`: a full disk as
// full, a read-only one as read-only; '' when neither.
QString DiskCause(int primaryCode, int systemError, const QString &databaseFile);
// By SQLite's primary result code; '' when the code has no text of its own.
QString ForCode(int primaryCode);
// By code when it is known (above 0); with 0, by SQLite's English message;
// with -1, never guessed. The message itself when it is none of those
// failures, or already in the system's words.
QString Explain(const QString &driverText, int primaryCode = 0);
} // namespace DbErrorText

} // namespace quellix
