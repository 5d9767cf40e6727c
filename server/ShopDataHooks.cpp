#include "ShopDataHooks.h"

#include "ShopSession.h"
#include "StandInServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <mutex>

namespace quellix {

namespace {

struct Hooks
{
    std::mutex mutex;
    QHash<QString, ShopDataHooks::Sink> sinks;
    QHash<QString, ShopDataHooks::KnownId> knownIds;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

} // namespace

ShopDataHooks::SinkRegistration::SinkRegistration(const char *tag, Sink sink)
{
    std::lock_guard lock(hooks().mutex);
    hooks().sinks.insert(QString::fromLatin1(tag).toLower(), std::move(sink));
}

ShopDataHooks::KnownIdRegistration::KnownIdRegistration(const char *tag, KnownId knownId)
{
    std::lock_guard lock(hooks().mutex);
    hooks().knownIds.insert(QString::fromLatin1(tag).toLower(), std::move(knownId));
}

qint64 ShopDataHooks::knownId(const SoapCall &call, const QString &tag, int action, const QString &recordText)
{
    if (action != 1)
        return 0;
    KnownId known;
    {
        std::lock_guard lock(hooks().mutex);
        known = hooks().knownIds.value(tag.toLower());
    }
    QDomDocument doc;
    if (!known || !doc.setContent(recordText))
        return 0;
    const QString shop = shopOf(call);
    return shop.isEmpty() ? 0 : known(call, shop, doc);
}

void ShopDataHooks::takeUpload(const SoapCall &call, const QString &tag, int action, const QString &recordText, qint64 id)
{
    Sink sink;
    {
        std::lock_guard lock(hooks().mutex);
        sink = hooks().sinks.value(tag.toLower());
    }
    if (!sink)
        return;
    QDomDocument doc;
    if (!doc.setContent(recordText))
        return;
    sink(call, shopOf(call), action, doc, id);
}

QString ShopDataHooks::shopOf(const SoapCall &call)
{
    const QString cookie = ShopSession::idOf(call);
    return call.server->store().withDatabase([&cookie](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT vhrUserName FROM Sessions WHERE vhrCookie=? AND dtmLogout IS NULL"));
        q.addBindValue(cookie);
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    });
}

QString ShopDataHooks::headShopOf(const SoapCall &call, const QString &shop)
{
    return call.server->store().value(QStringLiteral("Shop.") + shop + QStringLiteral(".HeadShop"));
}

QHash<QString, QString> ShopDataHooks::firstRecord(const QDomDocument &record)
{
    QHash<QString, QString> values;
    const QDomElement set = record.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    QHash<int, QString> names;
    for (QDomElement f = set.firstChildElement(QStringLiteral("Fields")).firstChildElement(QStringLiteral("Field"));
         !f.isNull(); f = f.nextSiblingElement(QStringLiteral("Field")))
        names.insert(f.attribute(QStringLiteral("Index")).toInt(), f.attribute(QStringLiteral("Name")));
    const QString cells =
        set.firstChildElement(QStringLiteral("Records")).firstChildElement(QStringLiteral("Record")).text();
    // Cells are "index,length,value;" one after the other; the length says
    // where a value ends, so commas and semicolons inside it are fine.
    qsizetype at = 0;
    while (at < cells.size()) {
        const qsizetype c1 = cells.indexOf(QLatin1Char(','), at);
        const qsizetype c2 = c1 < 0 ? -1 : cells.indexOf(QLatin1Char(','), c1 + 1);
        if (c2 < 0)
            break;
        bool okIndex = false;
        bool okLength = false;
        const int index = cells.mid(at, c1 - at).toInt(&okIndex);
        const int length = cells.mid(c1 + 1, c2 - c1 - 1).toInt(&okLength);
        if (!okIndex || !okLength || c2 + 1 + qMax(length, 0) > cells.size())
            break;
        if (length < 0) {
            // A null cell ("index,-1,;") leaves the field out.
            at = c2 + 2;
            continue;
        }
        const QString name = names.value(index);
        if (!name.isEmpty() && !values.contains(name))
            values.insert(name, cells.mid(c2 + 1, length));
        at = c2 + 1 + length + 1;
    }
    return values;
}

} // namespace quellix
