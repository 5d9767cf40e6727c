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

    // The store value the heartbeat answers with.
    static QString stampKey() { return QStringLiteral("Heartbeat.DataUpdateTimeStamp"); }
    // Puts the triggers on every mirrored table that exists; cheap once they are in place.
    static void ensure(const QSqlDatabase &db);
    // The stamp a download carries (the last change, else now), noted as
    // handed out. Runs under the store's lock as the download's snapshot is
    // taken, so no change can fall between the rows read and the stamp given.
    static QString handOut(const QSqlDatabase &db);
    // The query of the mirror rows of a chain deleted after a stamp (its one
    // bound value; empty: every one), as a download's delete list;
    // `chainShops` is the SQL condition on a shop id that holds for the
    // chain's shops.
    static QString deletesSql(const QString &chainShops);
};

} // namespace quellix
