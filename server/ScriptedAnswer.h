#pragma once

#include <QString>

namespace quellix {

// How the stand-in server answers the next calls of one operation instead of
// (or after) running it: after an optional delay, the operation's own answer,
// a fixed result, a SOAP fault, an HTTP error, garbage, or a reply cut off in
// the middle. `times` calls use it; 0 keeps it until the scripts are cleared.
struct ScriptedAnswer
{
    enum class Kind { Handle, Result, Fault, HttpError, Garbage, Truncated };

    Kind kind = Kind::Handle;
    int delayMSec = 0;
    QString text;
    int httpStatus = 500;
    int times = 1;
    // After the operation ran (its bookings made), the answer waits this
    // long: a caller that dies meanwhile never hears what was booked.
    int lateMSec = 0;
    // Held after its delay until the test opens this gate (StandInServer::
    // openGate), so a test orders replies by events rather than by time.
    QString gate{};

    static ScriptedAnswer delay(int msec, int times = 1) { return {Kind::Handle, msec, {}, 500, times}; }
    static ScriptedAnswer late(int msec, int times = 1) { return {Kind::Handle, 0, {}, 500, times, msec}; }
    static ScriptedAnswer result(const QString &value, int times = 1) { return {Kind::Result, 0, value, 200, times}; }
    static ScriptedAnswer fault(const QString &cause, int times = 1) { return {Kind::Fault, 0, cause, 500, times}; }
    static ScriptedAnswer httpError(int status, int times = 1) { return {Kind::HttpError, 0, {}, status, times}; }
    static ScriptedAnswer garbage(int times = 1) { return {Kind::Garbage, 0, {}, 200, times}; }
    static ScriptedAnswer truncated(int times = 1) { return {Kind::Truncated, 0, {}, 200, times}; }
    static ScriptedAnswer heldUntilOpened(const QString &gate, int times = 1)
    {
        return {Kind::Handle, 0, {}, 500, times, 0, gate};
    }
};

} // namespace quellix
