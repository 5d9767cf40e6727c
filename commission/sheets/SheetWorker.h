#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class Tfm_DisposeWaitDlg;

// Runs a sheet's fetch on a thread of its own while the wait dialog shows.
// The work opens its own connection; it is never cut short, and the call
// returns only after it has ended, so a sheet never shows half a fetch.
class SheetWorker
{
public:
    SheetWorker() = delete;

    // 1 done, 2 failed (errorText filled), 3 the user ended the wait. Without
    // a wait dialog the work runs on the calling thread.
    static int Run(Tfm_DisposeWaitDlg *wait, const QString &text, int delaySec, const std::function<void()> &work,
                   QString &errorText);
};

} // namespace quellix
