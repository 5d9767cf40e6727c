#pragma once

#include <QString>

#include <functional>

namespace quellix {

// One table's change marks as a module that rewrites summary rows keeps
// them: it marks a changed row, and a sweep of the upload side lists the
// marked rows for upload. The upload folder implements it; start-up creates
// the implementation and hands it to the module.
class ITableUpdateRecords
{
public:
    using Handler = std::function<void(int)>;

    virtual ~ITableUpdateRecords() = default;

    // The new mark's id, or 0 when the key is marked already.
    virtual int MarkChanged(int key) = 0;
    virtual bool UploadEnabled() const = 0;
    virtual void SetUploadEnabled(bool on) = 0;
    // The same from another thread: the change reaches the sweep's timer on
    // its own thread.
    virtual void SetUploadEnabledLater(bool on) = 0;
    // Called with 0 before the marks are read, and with each key after it
    // was queued; both on the sweeping thread.
    virtual void SetBeforeSweep(Handler handler) = 0;
    virtual void SetRowQueued(Handler handler) = 0;
    virtual void SetLog(std::function<void(const QString &)> log) = 0;
};

} // namespace quellix
