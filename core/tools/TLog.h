#pragma once

#include <QString>

namespace quellix {

// The file logger every module writes Log.txt through. Lines are appended in
// the system's code page from any thread; each file stays open between
// writes. Logging never raises: a line that cannot be written goes to
// standard error.
class TLog
{
public:
    TLog() = delete;

    // Appends text + CR LF to the file; nothing when the trimmed name is empty.
    static void WriteLog(const QString &fileName, const QString &text);
    // Closes every open log file (before a restore replaces the home, in tests).
    static void CloseAll();
};

} // namespace quellix
