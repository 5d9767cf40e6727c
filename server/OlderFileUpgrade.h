#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quellix {

class ServerStore;

// A data file of the server before shop numbers and serials were the
// operator's records: it gave a shop number (table SvrShopChains) and a
// machine's serial (store value "Serial.<serial>.Chain") to whichever chain
// named it first. Nothing such a rule let anyone claim is taken as a record:
// at the first start on such a file the serials it gave are set aside as
// candidates, owned by nobody, and the operator is told which accounts have
// no shop number and which numbers and serials the old rule gave their
// chains, to record with --record-shop and --assign-serial. A picture it
// kept gets the shop the old records name as its owner where one does; texts
// it sent, which name no chain, are counted for the file's chain where it
// holds one, else where the operator says.
class OlderFileUpgrade
{
public:
    OlderFileUpgrade() = delete;

    // Upgrades the file once (later starts find it marked); the lines to
    // say on the output and in the log, none for a file that needed nothing.
    static QStringList run(ServerStore &store);
    // What the older file left for the operator to give, as --list shows
    // it: its shop numbers and serials, its pictures without an owner and
    // its texts without a chain.
    static QStringList candidates(ServerStore &store);
    // The recorded shops whose sale data and pictures come with a key the
    // older server kept (its own "UpLoad.Key.<shop>", or one "UpLoad.Key"
    // for every shop), which acts no more, and that have no key the server
    // made: each needs --make-shop-key. Said at every start and by --list
    // until each has one.
    static QStringList oldShopKeys(ServerStore &store);

    // Which shop put each picture up (SvrCommandImages), and where the
    // pictures are kept.
    static void ensurePictureOwners(const QSqlDatabase &db);
    static QString picturesFolder(const ServerStore &store);
    // A picture's name as it is kept, found and served: its one form
    // (ServerNames::canonical: the hex digits in small letters, full-width
    // ones plain); '' for a name that is no picture's (16 hex digits and
    // ".jpg").
    static QString pictureName(const QString &given);
    // Keeps every picture under its name's one form, once per run: an older
    // server kept them under the name as a shop wrote it, so two of them may
    // be one name ("…A1.jpg" and "…a1.jpg"); neither is taken for that name,
    // both are set aside in the folder's "Held" for the operator.
    static void keyPictures(ServerStore &store);
    // The lines to say for the pictures held (at every start, and by --list).
    static QStringList heldPictures(const ServerStore &store);
    // Makes the serials' keys an older server kept ("Serial.<serial>.Chain",
    // the shops' "Serial.<serial>.Owner.<chain>", "ClientAccess.Protect.
    // <serial>.<what>" and the cloud files' serials) again by today's form
    // (GuessLimiter::serialKey), once per store, trusting none of them: a
    // serial that is none today (a '.' or '|' in it, past its bound, nothing
    // but invisible letters) goes with what it kept; spellings that are one
    // serial now keep what they agree on and lose what they do not, which
    // the operator is told; a shop's record of its last log-in goes (the
    // next log-in writes it again). The lines to say, none normally.
    static QStringList reformSerials(ServerStore &store);

private:
    static QStringList ownPictures(ServerStore &store, const QSqlDatabase &db);
    static QString ownTexts(const ServerStore &store, const QSqlDatabase &db);
    static QStringList unownedPictures(const ServerStore &store, const QSqlDatabase &db);
    static QStringList oldTexts(const QSqlDatabase &db);
};

} // namespace quellix
