#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>
#include "core/tools/Hook.h"

class QIODevice;
class QSqlDatabase;

namespace quellix {

// Reads and runs the database upgrade script (UpgradeDataBase.bas): dated
// blocks of SQL, each run once per database. The date of the newest block that
// went through is kept in SysInfo ("UpgradeDate").
//
// Blocks are taken in date order (file order among equal dates). All blocks
// of one date run in one transaction together with the update of the recorded
// date, so a date is either wholly done or not at all. A failing date is
// reported through OnError, rolled back and ends the run: the recorded date
// stays before it, so it runs again next time, and no block after it runs
// (a later block may need what the failed one makes, and one that ran could
// not safely run twice).
class Tvx_DataBaseUpgradeTools
{
public:
    // One block as the parser reads it.
    struct Block
    {
        QString header;       // the header lines joined with "; "
        QStringList lines;    // the SQL lines
        int endLine = 0;      // lines read when the block ended (for messages)
    };

    Tvx_DataBaseUpgradeTools() = default;

    // Receives "(line: N)" + the database's message for a failing block, and
    // the text of a recorded date that cannot be read.
    Hook<void(const QString &)> OnError{"Tvx_DataBaseUpgradeTools::OnError"};
    // Told before each date's blocks run: how many blocks went through and
    // how many there are to run in all. On a large database a block that
    // builds an index takes seconds, and start-up shows how far it is.
    Hook<void(int done, int total)> OnProgress{"Tvx_DataBaseUpgradeTools::OnProgress"};

    // Runs the script in stream (from its start) on db for the database kind
    // bit kindBit. A header whose UpgradeDate is not a date or whose
    // DataBaseTypes is not an integer raises quellix::Exception before any
    // block runs.
    void Execute(QSqlDatabase &db, QIODevice &stream, int kindBit);

    // Execute on the script's bytes, skipped when this very script already
    // went through whole on db: after a run where every block went through,
    // the script's BLAKE2b hash and the date then recorded are kept in SysInfo
    // ("UpgradeScriptHash"). A changed script, another kind bit, a recorded
    // date moved since, or a run that failed runs the script again. True when
    // it ran.
    bool ExecuteWhenChanged(QSqlDatabase &db, const QByteArray &script, int kindBit);

    // Clears lines and header, reads the next block. True when a block end
    // ("<->" or "go") was met, or the file ended after at least one SQL line.
    bool ReadBlock(QIODevice &stream, QStringList &lines, QString &header);

    // Every block of the script (the stream is read from where it stands).
    std::vector<Block> ReadAllBlocks(QIODevice &stream);

    // The header keys of a block; invalid/0 when absent; raises when malformed.
    static QDateTime BlockDate(const QString &header);
    static int BlockTypes(const QString &header);

    // The recorded date as written back: "yyyy-MM-dd HH:mm:ss", the date
    // alone at exactly midnight.
    static QString DateText(const QDateTime &dt);
    // Reads a recorded date ("yyyy-MM-dd HH:mm:ss", a date alone, or either
    // with "/" separators); invalid when it cannot.
    static QDateTime ParseRecordedDate(const QString &text);

    // 1900-01-01 00:00:00, the date of a block without one and of a database
    // that never ran the script.
    static QDateTime BaseDate();

    int LinesRead() const { return m_linesRead; }
    int KindBit() const { return m_kindBit; }

    // Splits a block's text into single statements (SQLite runs one per call).
    static QStringList SplitStatements(const QString &sql);

private:
    QDateTime readRecordedDate(QSqlDatabase &db);
    bool recordDate(QSqlDatabase &db, const QDateTime &date);
    void reportError(const QString &text);

    int m_kindBit = 0;
    int m_linesRead = 0;
};

// Line reading over the script's bytes.
class Tvx_StreamTools
{
public:
    // Bytes up to CR (the byte after it is skipped unread) or LF, neither
    // included. At the end of the stream the bytes read so far; raises
    // quellix::Exception "Read Eof" when nothing was left to read.
    static QByteArray ReadLine(QIODevice &stream);
};

} // namespace quellix
