#pragma once

#include <functional>

class QWidget;

namespace quellix {

// The wrapper every event handler runs its work in: the silent abort (EAbort)
// ends the action without a word; any other failure shows its text through
// the message service, as the application did for an escaped exception.
class SilentAbort
{
public:
    SilentAbort() = delete;

    // True when work finished, false when it was aborted or failed.
    static bool run(const std::function<void()> &work, QWidget *parent = nullptr);
    // Raises the silent abort.
    [[noreturn]] static void Abort();
};

} // namespace quellix
