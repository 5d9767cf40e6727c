#pragma once

#include <functional>

namespace quellix {

// Runs the body of an event handler and hands any exception that escapes it
// to the application's exception handler (TDMSys::AppException), so the
// event loop goes on and the form stays open.
class HandlerGuard
{
public:
    static void Run(const std::function<void()> &body);
};

} // namespace quellix
