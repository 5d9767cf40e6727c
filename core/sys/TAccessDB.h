#pragma once

#include <QString>
#include <QtGlobal>

namespace quellix {

// Compacts the database file in place (VACUUM), between the shell's closing
// and reopening of the connections.
class TAccessDB
{
public:
    TAccessDB() = delete;

    // True when the file was compacted. False, with the file as it was, when
    // it is missing, not a database, busy in another connection's
    // transaction, or its disk has too little room for the rewrite; `why`
    // then says so in the program's words (empty when nothing more than
    // "it failed" can be said; the log keeps the database's own text). The
    // password is accepted for the callers' sake; SQLite files carry none.
    static bool CompactDatabase(const QString &databaseFile, const QString &password = {}, QString *why = nullptr);

    // Copies the journal beside the file back into it and cuts the journal
    // to nothing, on a connection of the calling thread, while the
    // program's connections stay open: closing them afterwards is quick.
    // Only a head start: a journal another connection is reading stays.
    static void CopyJournalBack(const QString &databaseFile);

    // The bytes the database takes on its disk: the file and the journal of
    // changes beside it, which holds committed pages until they are copied
    // back into the file.
    static qint64 SizeOnDisk(const QString &databaseFile);

    // The room the rewrite of a file of `fileBytes` needs on its disk.
    static qint64 RoomNeeded(qint64 fileBytes);
    // Why a compaction is refused before it starts on a disk with
    // `availableBytes` free, or empty when the room is there.
    static QString TooLittleRoom(qint64 fileBytes, qint64 availableBytes);
    // Why a compaction stopped when the disk filled up during it.
    static QString DiskFilledUp();
    // Why it stopped when a write of the file failed (a full or failing disk).
    static QString DiskWriteFailed();
};

} // namespace quellix
