#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quellix {

// The time of the last change to the card data the shops mirror, which the
// main heartbeat carries as DataUpdateTimeStamp so that a shop fetches the
// changes. Triggers on the server's card tables keep it, so no handler can
// change a card, member, account or card type without the shops hearing of
// it. A shop takes a stamp as news only when it lies more than a second
// after the one its last download carried, so a change always gets a stamp
// at least two seconds after the last one handed out.
class MirrorChangeStamp
{
public:
    MirrorChangeStamp() = delete;

    // How far a stamp may lie ahead of the server's clock. A change made in
    // the same second as a download is stamped two seconds after it, so a
    // burst of changes and downloads runs ahead of the clock; while it stays
    // within this, each download hands out its last change's stamp exactly.
    // Shops compare the stamp with their clock to judge their mirror's age
    // (days), which a minute leaves alone.
    static constexpr int maxAheadSeconds() { return 60; }
    // The store value the heartbeat answers with.
    static QString stampKey() { return QStringLiteral("Heartbeat.DataUpdateTimeStamp"); }
    // Puts the triggers on every mirrored table that exists; cheap once they are in place.
    static void ensure(const QSqlDatabase &db);
    // The stamp a download carries (the last change, else now; never more
    // than maxAheadSeconds() - 2 after the clock), noted as handed out. Runs under the store's lock as the download's snapshot is
    // taken, so no change can fall between the rows read and the stamp given.
    static QString handOut(const QSqlDatabase &db);
    // The rows of SvrMirrorDeletes (ID, TableNo, KeyID) that name the
    // mirror rows of a chain deleted after a stamp (its one bound value;
    // empty: every one), as the FROM and WHERE clauses of a download's
    // delete list; `chainShops` is the SQL condition on a shop id that holds
    // for the chain's shops.
    static QString deletesFromSql(const QString &chainShops);
    // The keys of the rows of a server table changed after a stamp (its one
    // bound value), as an SQL subquery.
    static QString changedSql(const char *table);
    // Whether the change list holds every change after `since`: false for
    // an empty stamp and for one older than the list.
    // How many rows the change list holds changed after `since`.
    static qint64 changedCount(const QSqlDatabase &db, const QString &since);
    static bool changesKnownSince(const QSqlDatabase &db, const QString &since);
};

} // namespace quellix
