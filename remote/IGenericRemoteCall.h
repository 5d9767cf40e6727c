#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// The generic remote call (verb, parameter string) answering the reply
// document; it raises on an unsuccessful reply. The remote module offers it
// to the modules of its own folder made before it.
class IGenericRemoteCall
{
public:
    virtual ~IGenericRemoteCall() = default;
    virtual QDomDocument CommonRemoteCall(const QString &verb, const QString &args) = 0;
};

} // namespace quellix
