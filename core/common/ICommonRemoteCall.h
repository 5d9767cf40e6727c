#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// The generic remote call as the common module needs it: one verb with its
// parameter string, waited for behind the remote module's wait dialog. The
// remote module implements it; tests hand in a fake.
class ICommonRemoteCall
{
public:
    virtual ~ICommonRemoteCall() = default;

    // The server's reply document. Raises the remote error text when the call
    // failed, and "操作已被人为终止" when the user ended the wait.
    virtual QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &waitText) = 0;
};

} // namespace quellix
