// /UpLoad.ashx: the sale data a shop posts as one <shop ID="n"> document of
// listed rows, each element carrying the RecID of its list row. The reply is
// the comma-separated RecIDs taken. A row posted again (the shop lost our
// reply) is answered again but kept once. With "UpLoad.Key" set in the
// store, a post with another key is refused.
#include "HttpRouteRegistry.h"
#include "ServerStore.h"
#include "core/tools/InputLimits.h"

#include <QDomDocument>
#include <QStringList>

#include <httplib.h>

#include <mutex>

namespace quellix {
namespace {

void takeSaleData(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    ServerStore &store = *context.store;
    const QString key = store.value(QStringLiteral("UpLoad.Key"));
    if (!key.isEmpty() && QString::fromStdString(req.get_param_value("Key")) != key) {
        res.status = 403;
        res.set_content("Forbidden", "text/plain");
        return;
    }
    QDomDocument doc;
    if (!InputLimits::setContent(doc, QByteArray::fromStdString(req.body)) || doc.documentElement().tagName() != QStringLiteral("shop")) {
        res.status = 400;
        res.set_content("", "text/plain");
        return;
    }
    const QString shop = doc.documentElement().attribute(QStringLiteral("ID"));
    static std::mutex takeMutex;
    std::lock_guard lock(takeMutex);
    QStringList taken;
    for (QDomElement row = doc.documentElement().firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        bool ok = false;
        const qint64 recId = row.attribute(QStringLiteral("RecID")).toLongLong(&ok);
        if (!ok || recId <= 0 || row.firstChildElement(QStringLiteral("r")).isNull())
            continue;
        const QString rowKey = QStringLiteral("UpLoad.Row.%1.%2").arg(shop).arg(recId);
        if (store.value(rowKey).isEmpty()) {
            store.setValue(rowKey, row.tagName() + QLatin1Char(',') + row.attribute(QStringLiteral("DataID")) + QLatin1Char(',')
                                       + row.attribute(QStringLiteral("DataType")));
            const QString countKey = QStringLiteral("UpLoad.Count.") + shop;
            store.setValue(countKey, QString::number(store.value(countKey, QStringLiteral("0")).toLongLong() + 1));
        }
        taken << QString::number(recId);
    }
    res.set_content(taken.join(QLatin1Char(',')).toStdString(), "text/plain; charset=utf-8");
}

const HttpRouteRegistry::Registration upload("POST", R"(/[Uu][Pp][Ll][Oo][Aa][Dd]\.ashx)", takeSaleData);

} // namespace
} // namespace quellix
