#pragma once

#include <QString>

namespace quellix {

// How a failure that is handled on the spot (not raised further) is kept:
// a module with a log of its own writes `CurrentText()` there; a module
// without one, or a thread about to end, calls `Write`. Either way no
// failure vanishes without a line in Log.txt.
class FailureLog
{
public:
    FailureLog() = delete;

    // The text of the exception being handled: call it inside a catch block.
    // The system's own message for an Exception, what() for any other
    // standard exception, "未知错误" for anything else.
    static QString CurrentText();
    // Appends "<time> <where>：<text>" to Log.txt of the program's home,
    // whatever the log switch says, and never raises.
    static void Write(const QString &where, const QString &text);
    // Write(where, CurrentText()), inside a catch block.
    static void WriteCurrent(const QString &where);
};

} // namespace quellix
