#pragma once

#include <QString>

#include <functional>

namespace quellix {

class Exception;
class TDMSys;

// Runs the body of an event handler and hands any exception that escapes it
// to the application's exception handler (TDMSys::AppException), so the
// event loop goes on and the form stays open; a dialog that has no system
// module at hand shows the text alone. Where a failure is handled on
// the spot and the work goes on, LogFailure writes it to the log, so no
// failure vanishes unseen.
class HandlerGuard
{
public:
    HandlerGuard() = delete;
    static void Run(TDMSys *sys, const std::function<void()> &body);
    static void LogFailure(TDMSys &sys, const QString &where, const Exception &e);
};

} // namespace quellix
