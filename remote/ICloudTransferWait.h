#pragma once

#include <QString>

namespace quellix {

// What a cloud transfer needs of the dialog the user waits behind: the data
// module owns this interface and start-up attaches the real dialog, so the
// module never sees a widget. Outcomes: 1 done, 2 failed, 3 ended by the user.
class ICloudTransferWait
{
public:
    virtual ~ICloudTransferWait() = default;

    // GUI thread, before the transfer starts; answers the wait's number.
    virtual int BeginWait() = 0;
    // GUI thread: shows the dialog until the transfer reports or the user ends it.
    virtual int ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec, bool showEndButton) = 0;
    // Any thread.
    virtual void Finish(bool success, const QString &errorText, int waitNo) = 0;
    virtual void SetProgress(qint64 position, qint64 total) = 0;
};

} // namespace quellix
