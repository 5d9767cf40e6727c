/*
 * Looks up, stores and deletes uploaded rows for tables that have vhrShop and intID columns. The
 * caller supplies the table's name, the function that creates it and the one that writes its
 * columns. Table names become part of the SQL text, so they must be fixed names and never uploaded
 * text.
 */
#include "ShopKeptRows.h"

#include "MemberServiceData.h"
#include "ShopDataHooks.h"
#include "StandInServer.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix::ShopKeptRows {

qint64 idByGuid(const QSqlDatabase &db, const char *table, const QString &shop, const QString &guid)
{
    // Without this, a row sent without a GUID could match another kept with an empty one and take
    // over its id.
    if (guid.isEmpty())
        return 0;
    QSqlQuery q = MemberServiceData::exec(
        db, QStringLiteral("SELECT intID FROM %1 WHERE vhrShop=? AND uGUID=? LIMIT 1").arg(QLatin1String(table)), {shop, guid});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 knownByGuid(const SoapCall &call, EnsureTables ensure, const char *table, const QString &shop,
                   const QDomDocument &record)
{
    const QString guid = ShopRowFields::guidOf(ShopDataHooks::firstRecord(record));
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ensure(db);
        return idByGuid(db, table, shop, guid);
    });
}

void keepRow(const SoapCall &call, EnsureTables ensure, const QString &shop, int action, const QDomDocument &record,
             qint64 id, const char *table, bool byServerId, const StoreRow &store)
{
    if (shop.isEmpty())
        return;
    call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ensure(db);
        // Action 2 deletes, and its key comes from the root element's attributes, not from a
        // record. An empty key deletes nothing.
        if (action == 2) {
            const QString key =
                record.documentElement().attribute(byServerId ? QStringLiteral("SGID") : QStringLiteral("GUID")).trimmed();
            if (!key.isEmpty())
                MemberServiceData::exec(db,
                                        QStringLiteral("DELETE FROM %1 WHERE vhrShop=? AND %2=?")
                                            .arg(QLatin1String(table),
                                                 byServerId ? QStringLiteral("intID") : QStringLiteral("uGUID")),
                                        {shop, byServerId ? QVariant(key.toLongLong()) : QVariant(key)});
            return 0;
        }
        // Without a server id there is no key to store under, so the row is dropped.
        if (id > 0)
            store(db, ShopDataHooks::firstRecord(record));
        return 0;
    });
}

} // namespace quellix::ShopKeptRows
