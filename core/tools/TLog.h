#pragma once

#include <QString>

namespace quellix {

// The file logger every module writes Log.txt through. Lines are appended in
// the system's code page from any thread; each file stays open between
// writes. Logging never raises: a line that cannot be written goes to
// standard error.
//
// The log stays readable on a machine that runs for months: a file that
// grows past its limit is moved aside (Log.1.txt, Log.2.txt...; the oldest
// beyond the kept number is deleted), and a line repeating one written a
// short while ago (the same text after its time stamp) is held back and
// counted; the next copy written after the pause carries that count.
class TLog
{
public:
    TLog() = delete;

    struct Limits
    {
        qint64 maxBytes = 2 * 1024 * 1024;  // a file is moved aside past this size
        int keptFiles = 4;                  // Log.1.txt ... Log.4.txt
        int repeatPauseMSec = 10 * 60 * 1000; // 0: every line is written
    };

    // Appends text + CR LF to the file; nothing when the trimmed name is
    // empty. A repeat within the pause is counted instead of written.
    static void WriteLog(const QString &fileName, const QString &text);
    // The same, but never held back: security events and failures that
    // must each leave their own line.
    static void WriteLogEveryTime(const QString &fileName, const QString &text);
    // Closes every open log file (before a restore replaces the home, in tests).
    static void CloseAll();
    static void SetLimits(const Limits &limits);
    static Limits CurrentLimits();

private:
    static void write(const QString &fileName, const QString &text, bool collapseRepeats);
};

} // namespace quellix
