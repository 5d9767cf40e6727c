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

} // namespace

void ShopSession::noteSerial(ServerStore &store, const QString &userName, const QString &context)
{
    const QString serial = Tvx_StrTools::GetParamValue(context, QStringLiteral("UKeySerialNumber")).trimmed();
    if (serial.isEmpty())
        return;
    store.withDatabase([&](const QSqlDatabase &) {
        if (store.value(serialKey(serial)).isEmpty())
            store.setValue(serialKey(serial), ChainScope::chainOfAccount(store, userName));
        return 0;
    });
}

QString ShopSession::chainOfSerial(const ServerStore &store, const QString &serial)
{
    return serial.trimmed().isEmpty() ? QString() : store.value(serialKey(serial.trimmed()));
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
