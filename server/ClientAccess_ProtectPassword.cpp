// The online protection password of a client: a one-time token to scramble
// the password with, the check, the change with the bound phone and mailbox,
// the bound details, and sending the password to the phone or mailbox (the
// stand-in only counts the sends).
#include "ClientAccessStore.h"
#include "GuessLimiter.h"
#include "ServerStore.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

#include <QDomDocument>

namespace quellix {
namespace {
namespace file_ClientAccess_ProtectPassword {

QString serialOf(const SoapCall &call) { return call.arg(QStringLiteral("sSerialNumber")); }

// The password comes scrambled with a token this caller asked for and has
// not used; that token serves once. '' when it is the serial's, otherwise why not.
QString passwordRefusal(const SoapCall &call, const QString &scrambled)
{
    return ClientAccessStore::callerRefusal(call, serialOf(call), scrambled);
}

SoapResult getOperateToken(const SoapCall &call)
{
    return SoapResult::text(ClientAccessStore::issueToken(call.server->store(), call.peer));
}

SoapResult checkOnlineProtectPassword(const SoapCall &call)
{
    if (const QString why = passwordRefusal(call, call.arg(QStringLiteral("sProtectPassword"))); !why.isEmpty())
        return SoapResult::text(ClientAccessStore::result(false, why));
    return SoapResult::text(ClientAccessStore::result(true, QString()));
}

// A serial without a protection password is not anybody's to claim: its
// first password comes only from the shop logged in with it.
SoapResult updateOnlineProtectPassword(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString serial = serialOf(call);
    if (!ClientAccessStore::hasPassword(store, serial) && !ClientAccessStore::loggedInOwner(store, call, serial))
        return SoapResult::text(
            ClientAccessStore::result(false, QStringLiteral("只有以本机序列号登录了连锁服务端的店铺才能设置在线保护密码")));
    if (const QString why = passwordRefusal(call, call.arg(QStringLiteral("sOldPassword"))); !why.isEmpty())
        return SoapResult::text(ClientAccessStore::result(
            false, why == ClientAccessStore::notOwnerText() ? QStringLiteral("当前在线保护密码不正确") : why));
    store.setValue(ClientAccessStore::protectKey(serial, "Password"), call.arg(QStringLiteral("sNewPassword")));
    store.setValue(ClientAccessStore::protectKey(serial, "Phone"), call.arg(QStringLiteral("sMobilePhone")));
    store.setValue(ClientAccessStore::protectKey(serial, "Email"), call.arg(QStringLiteral("sEmail")));
    return SoapResult::text(ClientAccessStore::result(true, QString()));
}

// The bound phone and mailbox are the owner's: the request proves it with
// the protection password in its parameters, as the cloud requests do.
SoapResult getOnlineProtectInfo(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString serial = serialOf(call);
    if (const QString why = ClientAccessStore::ownerRefusal(call, serial); !why.isEmpty())
        return SoapResult::text(ClientAccessStore::result(false, why));
    QDomDocument doc;
    doc.setContent(ClientAccessStore::result(true, QString()));
    QDomElement details = doc.createElement(QStringLiteral("OnlineProtectDetails"));
    details.setAttribute(QStringLiteral("BindMobilePhone"), store.value(ClientAccessStore::protectKey(serial, "Phone")));
    details.setAttribute(QStringLiteral("BindEmail"), store.value(ClientAccessStore::protectKey(serial, "Email")));
    doc.documentElement().appendChild(details);
    return SoapResult::text(doc.toString(-1));
}

// Sending the password to the bound phone or mailbox needs nothing but a
// serial, so the answer and the work are the same whether the serial has
// one bound, has none or is nobody's: each ask is counted like a guess (its
// waits hold) and its time kept, so a serial gets few texts, at most one a
// minute and TextsPerDay a day, and only the one with a phone or mailbox
// bound is sent one. An ask held back is answered alike.
constexpr int TextsPerDay = 3;
constexpr int SecondsBetweenTexts = 60;

SoapResult sendTo(const SoapCall &call, const char *bound, const char *counter, const QString &done)
{
    ServerStore &store = call.server->store();
    const QString serial = serialOf(call);
    const SoapResult answer = SoapResult::text(ClientAccessStore::result(true, done));
    // Past its bound a serial has no form, and is answered alike unread.
    const QString serialKey = GuessLimiter::serialKey(serial);
    if (serialKey.isEmpty())
        return answer;
    const bool hasOne = !store.value(ClientAccessStore::protectKey(serialKey, bound)).trimmed().isEmpty();
    // Every key is made before the store's lock is taken.
    const QString askKey = GuessLimiter::nameKey(serialKey + QLatin1Char('|') + QLatin1String(bound));
    const QString sentKey = ClientAccessStore::protectKey(serialKey, counter) + QStringLiteral("Times");
    const QString key = ClientAccessStore::protectKey(serialKey, counter);
    const QDateTime now = GuessLimiter::now();
    const qint64 dayAgo = now.addDays(-1).toMSecsSinceEpoch();
    store.withDatabase([&](const QSqlDatabase &) {
        if (!GuessLimiter::refusalKeyed(store, GuessLimiter::Kind::ProtectTextAsk, askKey, false).isEmpty())
            return 0;
        GuessLimiter::failedKeyed(store, GuessLimiter::Kind::ProtectTextAsk, askKey);
        // The times of the texts sent in the last day.
        QStringList times;
        for (const QString &t : store.value(sentKey).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (t.toLongLong() > dayAgo)
                times << t;
        const qint64 last = times.isEmpty() ? 0 : times.last().toLongLong();
        if (times.size() >= TextsPerDay || (last && now.toMSecsSinceEpoch() - last < SecondsBetweenTexts * 1000LL))
            return 0;
        times << QString::number(now.toMSecsSinceEpoch());
        store.setValue(sentKey, times.join(QLatin1Char(',')));
        if (!hasOne) {
            ClientAccessStore::forgetUnboundAsks(store, bound, counter);
            return 0;
        }
        store.setValue(key, QString::number(store.value(key, QStringLiteral("0")).toInt() + 1));
        return 0;
    });
    return answer;
}

SoapResult sendToMobilePhone(const SoapCall &call)
{
    return sendTo(call, "Phone", "SentToPhone", QStringLiteral("如本机绑定了手机，在线保护密码将发送到该手机"));
}

SoapResult sendToEmail(const SoapCall &call)
{
    return sendTo(call, "Email", "SentToEmail", QStringLiteral("如本机绑定了邮箱，在线保护密码将发送到该邮箱"));
}

using R = SoapOperationRegistry::Registration;
const R token(ClientAccessStore::Service, "GetOperateToken", getOperateToken);
const R check(ClientAccessStore::Service, "CheckOnlineProtectPassword", checkOnlineProtectPassword);
const R update(ClientAccessStore::Service, "UpdateOnlineProtectPassword", updateOnlineProtectPassword);
const R info(ClientAccessStore::Service, "GetOnlineProtectInfo", getOnlineProtectInfo);
const R phone(ClientAccessStore::Service, "SendProtectPwdToMobilePhone", sendToMobilePhone);
const R email(ClientAccessStore::Service, "SendProtectPwdToEmail", sendToEmail);

} // namespace file_ClientAccess_ProtectPassword
} // namespace
} // namespace quellix
