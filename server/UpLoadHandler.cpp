// /UpLoad.ashx: the sale data a shop posts as one <shop ID="n"> document of
// listed rows, each element carrying the RecID of its list row. The reply is
// the comma-separated RecIDs taken. A row posted again (the shop lost our
// reply) is answered again but kept once; a different row under a RecID
// already taken is kept beside it, never dropped. A post is taken only from
// the shop itself: with the key the server made for the shop
// (`quellix-server --make-shop-key`) or from a logged-in session of the
// shop's chain.
#include "ChainScope.h"
#include "HttpRouteRegistry.h"
#include "ServerNames.h"
#include "ServerStore.h"
#include "core/tools/InputLimits.h"

#include <QCryptographicHash>

#include <QDomDocument>
#include <QStringList>

#include <httplib.h>

#include <mutex>

namespace quellix {
namespace {
namespace file_UpLoadHandler {

void takeSaleData(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    ServerStore &store = *context.store;
    const auto forbidden = [&res] {
        res.status = 403;
        res.set_content("Forbidden", "text/plain");
    };
    // Nothing is read of a post that brings neither a key nor a session.
    const QString sent = QString::fromStdString(req.get_param_value("Key"));
    const QString session = ChainScope::sessionOfCookie(QString::fromStdString(req.get_header_value("Cookie")));
    if (sent.isEmpty() && session.isEmpty())
        return forbidden();
    const auto badRequest = [&res] {
        res.status = 400;
        res.set_content("", "text/plain");
    };
    QDomDocument doc;
    if (!InputLimits::setContent(doc, QByteArray::fromStdString(req.body)) || doc.documentElement().tagName() != QStringLiteral("shop"))
        return badRequest();
    // The rows are kept under the shop number's one form: "10001", "010001"
    // and "+10001" are one shop.
    const qint64 shopId = ServerNames::shopNumber(doc.documentElement().attribute(QStringLiteral("ID")));
    if (shopId <= 0)
        return badRequest();
    const QString shop = QString::number(shopId);
    if (!ChainScope::mayActForShop(store, shopId, sent, session, QString::fromStdString(req.remote_addr))) {
        QString account;
        const QString why = ChainScope::whyNotForShop(store, shopId, sent, session, account);
        context.logRefusal(req, account, why);
        return forbidden();
    }
    static std::mutex takeMutex;
    std::lock_guard lock(takeMutex);
    QStringList taken;
    for (QDomElement row = doc.documentElement().firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        bool ok = false;
        const qint64 recId = row.attribute(QStringLiteral("RecID")).toLongLong(&ok);
        if (!ok || recId <= 0 || row.firstChildElement(QStringLiteral("r")).isNull())
            continue;
        const QString what = row.tagName() + QLatin1Char(',') + row.attribute(QStringLiteral("DataID")) + QLatin1Char(',')
            + row.attribute(QStringLiteral("DataType"));
        QString rowKey = QStringLiteral("UpLoad.Row.%1.%2").arg(shop).arg(recId);
        const QString kept = store.value(rowKey);
        // Another row under a RecID already taken is a row of its own.
        if (!kept.isEmpty() && kept != what)
            rowKey += QLatin1Char('.')
                + QString::fromLatin1(QCryptographicHash::hash(what.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
        if (store.value(rowKey).isEmpty()) {
            store.setValue(rowKey, what);
            const QString countKey = QStringLiteral("UpLoad.Count.") + shop;
            store.setValue(countKey, QString::number(store.value(countKey, QStringLiteral("0")).toLongLong() + 1));
        }
        taken << QString::number(recId);
    }
    res.set_content(taken.join(QLatin1Char(',')).toStdString(), "text/plain; charset=utf-8");
}

const HttpRouteRegistry::Registration upload("POST", R"(/[Uu][Pp][Ll][Oo][Aa][Dd]\.ashx)", takeSaleData);

} // namespace file_UpLoadHandler
} // namespace
} // namespace quellix
