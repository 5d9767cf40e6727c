/*
 * Keeps two tables of functions by upload tag: one to store an uploaded record, one to find the id
 * its row already has. Static registration objects fill them, and takeUpload and knownId look them
 * up by the lower-cased tag. Both copy the function out under the mutex and call it once the lock
 * is gone, so a slow store write holds up no other lookup. A tag without a registration is
 * ignored, or answers 0.
 */
#include "ShopDataHooks.h"

#include "MemberServiceData.h"

#include "ShopSession.h"
#include "StandInServer.h"
#include "core/tools/InputLimits.h"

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
    // Built on first use, so registration objects in other source files can reach it during static
    // initialisation, whatever order those files are initialised in.
    static Hooks h;
    return h;
}

} // namespace

ShopDataHooks::SinkRegistration::SinkRegistration(const char *tag, Sink sink)
{
    std::lock_guard lock(hooks().mutex);
    // Insert replaces: a second sink for the same tag displaces the first.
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
    if (!known || !InputLimits::setContent(doc, recordText))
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
    if (!InputLimits::setContent(doc, recordText))
        return;
    // The shop can be empty here, whereas knownId answers 0 before calling its function; a sink
    // has to decide for itself what to do without one.
    sink(call, shopOf(call), action, doc, id);
}

QString ShopDataHooks::shopOf(const SoapCall &call)
{
    return call.server->store().sessionUser(ShopSession::idOf(call));
}

QString ShopDataHooks::headShopOf(const SoapCall &call, const QString &shop)
{
    return call.server->store().value(QStringLiteral("Shop.") + shop + QStringLiteral(".HeadShop"));
}

QHash<QString, QString> ShopDataHooks::firstRecord(const QDomDocument &record)
{
    const QList<QHash<QString, QString>> records =
        MemberServiceData::readRecordSet(record.documentElement().firstChildElement(QStringLiteral("RecordSet")));
    return records.isEmpty() ? QHash<QString, QString>() : records.first();
}

} // namespace quellix
