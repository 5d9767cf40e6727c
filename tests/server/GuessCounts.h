#pragma once

#include "server/ServerStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix::test {

// The last failure of every counted guess put `secs` seconds from now: a
// wait made over, just begun or too long to end while a test runs, without
// waiting for it.
inline bool moveGuessFailures(ServerStore &store, int secs)
{
    return store.withDatabase([secs](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE SvrGuessCounts SET dtmLastFailure=?"));
        q.addBindValue(QDateTime::currentDateTime().addSecs(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        return q.exec();
    });
}

} // namespace quellix::test
