/*
 * Answers who a shop's request comes from: whether its cookie names an open session, which chain
 * holds a machine serial, and whether a log-in digest fits the account. Apart from the request
 * itself, all state is in ServerStore, mostly as values under composed keys such as
 * "Serial.<serial>.Chain", so writer and reader of a value must build the same key. A serial uses
 * two kinds of record: giveSerial decides the chain, noteSerial records log-ins per chain, and
 * ownerOfSerial joins the two. The remaining methods supply shop names, detail keys and the XML
 * result.
 */
#include "ShopSession.h"

#include "ServerNames.h"

#include "ChainScope.h"
#include "GuessLimiter.h"
#include "ServerStore.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/Tvx_StrTools.h"
#include "SoapFaultError.h"
#include "StandInServer.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QUuid>

namespace quellix {

QString ShopSession::idOf(const SoapCall &call)
{
    return call.cookieValue(cookieName());
}

QString ShopSession::newId()
{
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, so an id made here never
    // contains the '|' that separates the parts of a serial's owner record.
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool ShopSession::loggedIn(const SoapCall &call)
{
    const QString id = idOf(call);
    // A request without the cookie is refused here without asking the store about an empty id.
    return !id.isEmpty() && call.server->store().sessionOpen(id);
}

void ShopSession::requireLogin(const SoapCall &call)
{
    if (!loggedIn(call))
        throw SoapFaultError(QStringLiteral("店铺未登录或登录已失效"));
}

namespace {

// A serial is kept under its one name, as its protection password is.
QString serialKey(const QString &serial)
{
    return QStringLiteral("Serial.") + ShopSession::serialName(serial) + QStringLiteral(".Chain");
}

// Each chain keeps its own record of the last log-in of its shops that
// reported the serial, so what one chain says of a serial touches no
// record of another's.
QString serialOwnerKey(const QString &serial, const QString &chain)
{
    // The chain as the store keeps it (its keys compare as NOCASE does):
    // lowering it beyond ASCII would make two chains one.
    return QStringLiteral("Serial.") + ShopSession::serialName(serial) + QStringLiteral(".Owner.") + chain;
}

} // namespace

void ShopSession::noteSerial(const SoapCall &call, const QString &userName, const QString &session)
{
    // The serial comes from the parameters inside the sContext argument and is folded the same way
    // as in serialName, so one that folds to nothing counts as not reported.
    const QString serial =
        GuessLimiter::serialKey(Tvx_StrTools::GetParamValue(call.arg(QStringLiteral("sContext")), QStringLiteral("UKeySerialNumber")));
    if (serial.isEmpty() || session.isEmpty())
        return;
    ServerStore &store = call.server->store();
    // Written under the account's own chain even when the serial was given to another one or to
    // none. ownerOfSerial reads only the holding chain's record, so such a report does not change
    // its answer.
    store.setValue(serialOwnerKey(serial, ChainScope::chainOfAccount(store, userName)), call.peer + QLatin1Char('|') + session);
}

QString ShopSession::serialName(const QString &given)
{
    return GuessLimiter::serialKey(given);
}

ShopSession::SerialGiven ShopSession::giveSerial(ServerStore &store, const QString &serial, const QString &userName,
                                                 bool move, QString *heldBy)
{
    if (serialName(serial).isEmpty())
        return SerialGiven::NoSerial;
    const auto account = store.shopAccount(userName);
    if (!account)
        return SerialGiven::NoAccount;
    const QString chain = ChainScope::chainOfAccount(store, account->userName);
    // Read before anything is written, so heldBy receives the former holder even when the serial
    // is then moved. On NoSerial and NoAccount heldBy is left untouched.
    const QString held = chainOfSerial(store, serial);
    if (heldBy)
        *heldBy = held;
    // Tested before the move rule, so giving a chain its own serial again succeeds without a
    // write, with or without `move`.
    if (ServerNames::sameKept(held, chain))
        return SerialGiven::AlreadyTheChains;
    if (!held.isEmpty() && !move)
        return SerialGiven::HeldByAnother;
    // Only the Chain value changes on a move. The former chain's Owner record stays, but is no
    // longer read, because ownerOfSerial now looks under the new chain.
    store.setValue(serialKey(serial), chain);
    return SerialGiven::Given;
}

bool ShopSession::assignSerial(ServerStore &store, const QString &serial, const QString &userName)
{
    // A serial the chain already holds counts as success, so the call can be repeated.
    const SerialGiven given = giveSerial(store, serial, userName, false);
    return given == SerialGiven::Given || given == SerialGiven::AlreadyTheChains;
}

QString ShopSession::chainOfSerial(const ServerStore &store, const QString &serial)
{
    return serialName(serial).isEmpty() ? QString() : store.value(serialKey(serial));
}

ShopSession::SerialOwner ShopSession::ownerOfSerial(const ServerStore &store, const QString &serial)
{
    const QString chain = chainOfSerial(store, serial);
    if (chain.isEmpty())
        return {};
    const QString owner = store.value(serialOwnerKey(serial, chain));
    // Split at the last '|', so a peer text containing that sign stays whole: "a|b|s1" gives peer
    // "a|b" and session "s1". With no record yet, both parts are empty.
    return {owner.section(QLatin1Char('|'), 0, -2), owner.section(QLatin1Char('|'), -1)};
}

void ShopSession::addAccount(ServerStore &store, const QString &userName, const QString &password)
{
    auto account = store.shopAccount(userName);
    if (!account) {
        // Creates the account with empty addresses and reads it back, since its kept name is
        // needed for the key below. For an existing account only the password is replaced.
        store.setShopUrls(userName, QString(), QString());
        account = store.shopAccount(userName);
    }
    // Kept under the account's name as the store keeps it, whichever
    // spelling of it was given.
    store.setValue(QStringLiteral("Account.") + account->userName + QStringLiteral(".Password"), password);
}

QString ShopSession::passwordOf(const ServerStore &store, const QString &userName)
{
    return store.value(QStringLiteral("Account.") + userName + QStringLiteral(".Password"));
}

bool ShopSession::digestMatches(const ServerStore &store, const QString &userName, const QString &token, const QString &digest)
{
    // Noted before the comparison, so a digest that matches is noted as well as one that does not.
    GuessLimiter::noteCompared(GuessLimiter::Kind::WebAccount);
    // Password bytes come first, then the token, each encoded as GBK. toHex gives lower-case
    // digits and the comparison is exact, so an upper-case digest does not match.
    const QByteArray expected =
        QCryptographicHash::hash(GbkCodec::encode(passwordOf(store, userName)) + GbkCodec::encode(token), QCryptographicHash::Md5)
            .toHex();
    return digest.toLatin1() == expected;
}

QString ShopSession::nameSql(const QString &userColumn)
{
    // Both %1 are replaced by the column, which goes in as SQL text and so must be a column
    // expression, never a value. For account "u1" the value "Shop.u1.Name" is used; if it is
    // missing or empty, nullif turns it to NULL and "u1" itself is the result. A NULL column gives
    // ''.
    return QStringLiteral("ifnull(nullif((SELECT v.vhrValue FROM ServerValues v WHERE v.vhrKey='Shop.' || %1 || '.Name'),"
                          " ''), ifnull(%1, ''))")
        .arg(userColumn);
}

const QStringList &ShopSession::shopDetailFields()
{
    static const QStringList fields{QStringLiteral("Name"), QStringLiteral("RelaMan"), QStringLiteral("RelaPhone"),
                                    QStringLiteral("RelaAddress")};
    return fields;
}

QString ShopSession::shopDetailKey(const QString &userName, const QString &field)
{
    // With field "Name" this must stay the key that nameSql builds in SQL, or names set by the
    // operator would no longer be found there.
    return QStringLiteral("Shop.") + userName + QLatin1Char('.') + field;
}

QString ShopSession::resultDocument(bool succeed, const QString &cause, const QList<QPair<QString, QString>> &attributes)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Result"));
    root.setAttribute(QStringLiteral("Succeed"), succeed ? QStringLiteral("True") : QStringLiteral("False"));
    root.setAttribute(QStringLiteral("Cause"), cause);
    // Added after the two fixed attributes, and setAttribute replaces an existing one, so a pair
    // named "Succeed" or "Cause" would overwrite the result. QDom escapes the values.
    for (const auto &a : attributes)
        root.setAttribute(a.first, a.second);
    doc.appendChild(root);
    return doc.toString(-1);
}

} // namespace quellix
