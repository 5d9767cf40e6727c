#pragma once

#include <QString>

#include <functional>

namespace quellix {

// Work on a worker thread while the user waits behind the processing wait
// dialog. Start-up implements it over that dialog; tests give their own.
class IBackgroundWork
{
public:
    virtual ~IBackgroundWork() = default;

    // The dialog shows after delaySec, stays at least minimumSec and has its
    // end button: 1 done, 2 failed (errorText filled), 3 ended by the user.
    // The worker's own database connection is closed when it ends.
    virtual int RunWaiting(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                           QString &errorText) = 0;
    // The wait's progress bar; any thread.
    virtual void WaitProgress(int minimum, int maximum, int position) = 0;
};

} // namespace quellix
