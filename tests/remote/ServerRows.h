#pragma once

#include "server/CardNumbers.h"
#include "server/ServerStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

namespace quellix::test {

// A card a test writes straight into the server's file has no key, as an
// older store's cards had none: it is keyed as the store keys those, by
// its number's one form, so the verbs find it by its number.
inline void keySeededCards(const QSqlDatabase &db, const QString &sql)
{
    if (sql.contains(QLatin1String("INTO SvrCards"), Qt::CaseInsensitive))
        CardNumbers::keyUnkeyed(db);
}

// Tests seed and read the stand-in server's own file behind its services,
// one statement at a time under the store's lock; a statement that fails is
// a test failure.
template <class Read>
auto serverStatement(ServerStore &store, const QString &sql, const QVariantList &values, Read read)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        keySeededCards(db, sql);
        return read(q);
    });
}

// The statement's last insert id.
inline qint64 serverExec(ServerStore &store, const QString &sql, const QVariantList &values = {})
{
    return serverStatement(store, sql, values, [](QSqlQuery &q) { return q.lastInsertId().toLongLong(); });
}

// The first value of the statement's first row; nothing when it has none.
inline QVariant serverScalar(ServerStore &store, const QString &sql, const QVariantList &values = {})
{
    return serverStatement(store, sql, values, [](QSqlQuery &q) { return q.next() ? q.value(0) : QVariant(); });
}

} // namespace quellix::test
