#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// The generic remote call of the chain's server (verb, parameter string),
// awaited (raising what failed), and sent without waiting for its answer.
class ICashierRemote
{
public:
    virtual ~ICashierRemote() = default;
    virtual QDomDocument RemoteCall(const QString &verb, const QString &params) = 0;
    virtual void RemoteCallAsync(const QString &verb, const QString &params) = 0;
};

} // namespace quellix
