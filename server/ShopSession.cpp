#include "ShopSession.h"

#include "ChainScope.h"
#include "ServerStore.h"
#include "core/tools/Tvx_StrTools.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include <QDomDocument>
#include <QUuid>

namespace quellix {

QString ShopSession::idOf(const SoapCall &call)
{
    return call.cookieValue(cookieName());
}

QString ShopSession::newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool ShopSession::loggedIn(const SoapCall &call)
{
    const QString id = idOf(call);
    return !id.isEmpty() && call.server->store().sessionOpen(id);
}

void ShopSession::requireLogin(const SoapCall &call)
{
    if (!loggedIn(call))
        throw SoapFaultError(QStringLiteral("店铺未登录或登录已失效"));
}

namespace {

QString serialKey(const QString &serial)
{
    return QStringLiteral("Serial.") + serial + QStringLiteral(".Chain");
}

QString serialOwnerKey(const QString &serial)
{
    return QStringLiteral("Serial.") + serial + QStringLiteral(".Owner");
}

} // namespace

void ShopSession::noteSerial(const SoapCall &call, const QString &userName, const QString &session)
{
    const QString serial =
        Tvx_StrTools::GetParamValue(call.arg(QStringLiteral("sContext")), QStringLiteral("UKeySerialNumber")).trimmed();
    if (serial.isEmpty() || session.isEmpty())
        return;
    ServerStore &store = call.server->store();
    // The chain and the owner are settled together, so two chains logging
    // in with one serial at once cannot leave it to one and owned by the other.
    store.withDatabase([&](const QSqlDatabase &) {
        const QString chain = ChainScope::chainOfAccount(store, userName);
        QString owning = store.value(serialKey(serial));
        if (owning.isEmpty()) {
            store.setValue(serialKey(serial), chain);
            owning = chain;
        }
        if (owning == chain)
            store.setValue(serialOwnerKey(serial), call.peer + QLatin1Char('|') + session);
        return 0;
    });
}

QString ShopSession::chainOfSerial(const ServerStore &store, const QString &serial)
{
    return serial.trimmed().isEmpty() ? QString() : store.value(serialKey(serial.trimmed()));
}

ShopSession::SerialOwner ShopSession::ownerOfSerial(const ServerStore &store, const QString &serial)
{
    if (serial.trimmed().isEmpty())
        return {};
    const QString owner = store.value(serialOwnerKey(serial.trimmed()));
    return {owner.section(QLatin1Char('|'), 0, -2), owner.section(QLatin1Char('|'), -1)};
}

void ShopSession::addAccount(ServerStore &store, const QString &userName, const QString &password)
{
    if (!store.shopAccount(userName))
        store.setShopUrls(userName, QString(), QString());
    store.setValue(QStringLiteral("Account.") + userName + QStringLiteral(".Password"), password);
}

QString ShopSession::passwordOf(const ServerStore &store, const QString &userName)
{
    return store.value(QStringLiteral("Account.") + userName + QStringLiteral(".Password"));
}

QString ShopSession::nameSql(const QString &userColumn)
{
    return QStringLiteral("ifnull(nullif((SELECT v.vhrValue FROM ServerValues v WHERE v.vhrKey='Shop.' || %1 || '.Name'),"
                          " ''), ifnull(%1, ''))")
        .arg(userColumn);
}

QString ShopSession::resultDocument(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Result"));
    root.setAttribute(QStringLiteral("Succeed"), succeed ? QStringLiteral("True") : QStringLiteral("False"));
    root.setAttribute(QStringLiteral("Cause"), cause);
    for (const auto &a : attributes)
        root.setAttribute(a.first, a.second);
    doc.appendChild(root);
    return doc.toString(-1);
}

} // namespace quellix
