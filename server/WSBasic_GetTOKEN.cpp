// GetTOKEN: a one-time token for the next log-in of this session. A request
// that names no session the server opened gets a new one (its cookie set):
// the server alone makes session ids, never taking one a client offers.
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
    if (!call.server->store().sessionOpen(id))
        id = ShopSession::newId();
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper();
    call.server->store().setValue(QStringLiteral("Session.") + id + QStringLiteral(".Token"), token);
    return SoapResult::text(token).withSetCookie(ShopSession::cookieName() + QLatin1Char('=') + id);
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetTOKEN", getToken);

} // namespace file_WSBasic_GetTOKEN
} // namespace
} // namespace quellix
