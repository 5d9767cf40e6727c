// GetTOKEN: a one-time token for the next log-in of this session; the
// session is opened (its cookie set) when the request named none.
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

#include <QRandomGenerator>

namespace quellix {
namespace {
namespace file_WSBasic_GetTOKEN {

SoapResult getToken(const SoapCall &call)
{
    QString id = ShopSession::idOf(call);
    if (id.isEmpty())
        id = ShopSession::newId();
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    call.server->store().setValue(QStringLiteral("Session.") + id + QStringLiteral(".Token"), token);
    return SoapResult::text(token).withSetCookie(ShopSession::cookieName() + QLatin1Char('=') + id);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetTOKEN", getToken);

} // namespace file_WSBasic_GetTOKEN
} // namespace
} // namespace quellix
