#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// The generic remote call behind the wait dialog, answering the wait's
// outcome instead of raising. The remote call adapter of start-up
// implements it; tests give their own.
class IWaitingCall
{
public:
    virtual ~IWaitingCall() = default;

    // 1 done (reply filled), 2 failed (errorText filled), 3 ended by the user.
    virtual int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                            QString &errorText) = 0;
};

} // namespace quellix
