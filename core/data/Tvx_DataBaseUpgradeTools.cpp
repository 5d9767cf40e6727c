#include "Tvx_DataBaseUpgradeTools.h"

#include <QRegularExpression>

#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "core/tools/Tvx_StrTools.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace quellix {
namespace {

bool sysInfoExists(QSqlDatabase &db)
{
    // One row asked for, rather than the list of every table. SQLite's own
    // names ignore the letter case, as the comparison did.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1 from sqlite_master where type='table' and name='SysInfo' collate nocase"))
        && q.next();
}

QString errorText(const QSqlError &e)
{
    const QString db = e.databaseText();
    return db.isEmpty() ? e.text() : db;
}

const QString kScriptHashName = QStringLiteral("UpgradeScriptHash");

// The SysInfo value a name holds, empty when none.
QString sysInfoValue(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select sValue from SysInfo where sName=?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

} // namespace

// ---------------------------------------------------------------------------

QByteArray Tvx_StreamTools::ReadLine(QIODevice &stream)
{
    QByteArray line;
    char c = 0;
    bool readAny = false;
    while (stream.getChar(&c)) {
        readAny = true;
        if (c == '\r') {
            char skipped = 0;
            stream.getChar(&skipped); // expected to be the LF
            return line;
        }
        if (c == '\n')
            return line;
        line.append(c);
    }
    if (!readAny)
        throw Exception(QStringLiteral("Read Eof"));
    return line;
}

// ---------------------------------------------------------------------------

QDateTime Tvx_DataBaseUpgradeTools::BaseDate()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

QString Tvx_DataBaseUpgradeTools::DateText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime Tvx_DataBaseUpgradeTools::ParseRecordedDate(const QString &text)
{
    try {
        return Tvx_DateTimeTools::StrToDateTimeStd(text.trimmed());
    } catch (const Exception &) {
    }
    QString dashed = text.trimmed();
    dashed.replace(QLatin1Char('/'), QLatin1Char('-'));
    try {
        return Tvx_DateTimeTools::StrToDateTimeStd(dashed);
    } catch (const Exception &) {
    }
    return QDateTime();
}

QDateTime Tvx_DataBaseUpgradeTools::BlockDate(const QString &header)
{
    const QString raw = Tvx_StrTools::GetParamValueRaw(header, QStringLiteral("UpgradeDate"));
    if (raw.isEmpty())
        return BaseDate();
    return Tvx_DateTimeTools::StrToDateTimeStd(raw);
}

int Tvx_DataBaseUpgradeTools::BlockTypes(const QString &header)
{
    const QString raw = Tvx_StrTools::GetParamValueRaw(header, QStringLiteral("DataBaseTypes"));
    if (raw.isEmpty())
        return 0;
    bool ok = false;
    const int v = raw.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(raw));
    return v;
}

bool Tvx_DataBaseUpgradeTools::ReadBlock(QIODevice &stream, QStringList &lines, QString &header)
{
    lines.clear();
    header.clear();
    while (!stream.atEnd()) {
        const QByteArray raw = Tvx_StreamTools::ReadLine(stream);
        ++m_linesRead;
        // Lines are trimmed of spaces and control characters on both sides.
        const QString line = Tvx_StrTools::TrimBlanks(GbkCodec::decode(raw)).toString();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        if (line.startsWith(QLatin1Char('{'))) {
            const QString text = line.mid(1, line.size() - 2);
            if (!text.isEmpty())
                header = header.isEmpty() ? text : header + QStringLiteral("; ") + text;
            continue;
        }
        if (line == QLatin1String("<->") || line.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0)
            return true;
        lines << line;
    }
    return !lines.isEmpty();
}

std::vector<Tvx_DataBaseUpgradeTools::Block> Tvx_DataBaseUpgradeTools::ReadAllBlocks(QIODevice &stream)
{
    std::vector<Block> blocks;
    Block b;
    while (ReadBlock(stream, b.lines, b.header)) {
        b.endLine = m_linesRead;
        blocks.push_back(b);
    }
    return blocks;
}

QStringList Tvx_DataBaseUpgradeTools::SplitStatements(const QString &sql)
{
    // SQLite runs one statement per call and silently drops the rest, so a
    // block of several statements is cut where SQLite itself sees a complete
    // statement (quotes, comments and trigger bodies taken into account).
    QStringList out;
    const QByteArray utf8 = sql.toUtf8();
    QByteArray current;
    auto flush = [&out](const QByteArray &stmt) {
        QString s = QString::fromUtf8(stmt).trimmed();
        while (s.endsWith(QLatin1Char(';')))
            s = s.chopped(1).trimmed();
        if (!s.isEmpty())
            out << s;
    };
    for (char c : utf8) {
        current.append(c);
        if (c == ';' && sqlite3_complete(current.constData())) {
            flush(current);
            current.clear();
        }
    }
    flush(current);
    return out;
}

namespace {

// A block runs again when the recorded upgrade date is older than it (a
// database put back to an earlier date, a copy restored over a newer
// program's): a column it adds that is there already is that step done, not
// a failed upgrade that must stop the start.
bool addsAColumnAlreadyThere(const QString &statement, const QSqlError &error)
{
    static const QRegularExpression addColumn(QStringLiteral("^\\s*alter\\s+table\\s+\\S+\\s+add\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    return error.databaseText().contains(QLatin1String("duplicate column name"), Qt::CaseInsensitive)
           && addColumn.match(statement).hasMatch();
}

} // namespace

void Tvx_DataBaseUpgradeTools::reportError(const QString &text)
{
    if (OnError)
        OnError(text);
}

QDateTime Tvx_DataBaseUpgradeTools::readRecordedDate(QSqlDatabase &db)
{
    if (!sysInfoExists(db))
        return BaseDate();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select sValue from SysInfo where sName='UpgradeDate'"))) {
        reportError(errorText(q.lastError()));
        return BaseDate();
    }
    if (!q.next())
        return BaseDate();
    const QString text = q.value(0).toString().trimmed();
    if (text.isEmpty())
        return BaseDate();
    const QDateTime dt = ParseRecordedDate(text);
    if (!dt.isValid()) {
        reportError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return BaseDate();
    }
    return dt;
}

bool Tvx_DataBaseUpgradeTools::recordDate(QSqlDatabase &db, const QDateTime &date)
{
    if (!sysInfoExists(db))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update SysInfo set sValue=:v where sName='UpgradeDate'"));
    q.bindValue(QStringLiteral(":v"), DateText(date));
    if (!q.exec()) {
        reportError(errorText(q.lastError()));
        return false;
    }
    return q.numRowsAffected() > 0;
}

bool Tvx_DataBaseUpgradeTools::ExecuteWhenChanged(QSqlDatabase &db, const QByteArray &script, int kindBit)
{
    // Parsing the whole script line by line costs a noticeable part of every
    // start, while it changes only with a new program version.
    // BLAKE2b: a few times quicker than SHA-256 over the whole script, at
    // every start. A fingerprint of another kind kept by an older program
    // only makes the script run once more.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Blake2b_256).toHex());
    const auto fingerprint = [&db, &hash, kindBit] {
        return QStringLiteral("%1;%2;%3").arg(hash).arg(kindBit).arg(sysInfoValue(db, QStringLiteral("UpgradeDate")).trimmed());
    };
    if (sysInfoExists(db) && sysInfoValue(db, kScriptHashName) == fingerprint())
        return false;
    bool failed = false;
    const auto onError = OnError;
    OnError = [&failed, &onError](const QString &text) {
        failed = true;
        if (onError)
            onError(text);
    };
    QBuffer buffer;
    buffer.setData(script);
    buffer.open(QIODevice::ReadOnly);
    try {
        Execute(db, buffer, kindBit);
    } catch (...) {
        OnError = onError;
        throw;
    }
    OnError = onError;
    if (failed || !sysInfoExists(db))
        return true;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert or replace into SysInfo (sName, sValue) values (?, ?)"));
    q.addBindValue(kScriptHashName);
    q.addBindValue(fingerprint());
    if (!q.exec())
        reportError(errorText(q.lastError()));
    return true;
}

void Tvx_DataBaseUpgradeTools::Execute(QSqlDatabase &db, QIODevice &stream, int kindBit)
{
    m_kindBit = kindBit;
    m_linesRead = 0;
    if (!stream.isSequential())
        stream.seek(0);

    const QDateTime current = readRecordedDate(db);

    // Read and check every header first: a malformed one stops the run before
    // anything changed.
    struct Pending
    {
        QDateTime date;
        const Block *block;
    };
    const std::vector<Block> blocks = ReadAllBlocks(stream);
    std::vector<Pending> pending;
    for (const Block &b : blocks) {
        const QDateTime date = BlockDate(b.header);
        const int types = BlockTypes(b.header);
        if (types != 0 && (types & kindBit) == 0)
            continue;
        if (b.lines.isEmpty() || date <= current)
            continue;
        pending.push_back({date, &b});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending &a, const Pending &b) { return a.date < b.date; });

    QDateTime newest;
    std::size_t i = 0;
    while (i < pending.size()) {
        const QDateTime date = pending[i].date;
        std::size_t end = i;
        while (end < pending.size() && pending[end].date == date)
            ++end;

        if (OnProgress)
            OnProgress(int(i), int(pending.size()));
        const bool inTransaction = db.transaction();
        QString failure;
        for (std::size_t k = i; k < end && failure.isEmpty(); ++k) {
            const Block &b = *pending[k].block;
            const QStringList statements = SplitStatements(b.lines.join(QLatin1Char('\n')));
            for (const QString &stmt : statements) {
                QSqlQuery q(db);
                if (!q.exec(stmt)) {
                    if (addsAColumnAlreadyThere(stmt, q.lastError()))
                        continue;
                    failure = QStringLiteral("(line: %1)").arg(b.endLine) + errorText(q.lastError());
                    break;
                }
            }
        }
        if (failure.isEmpty()) {
            // The date goes in with the blocks, so a crash cannot leave them
            // done but unrecorded (or the other way round).
            recordDate(db, date);
            if (inTransaction && !db.commit()) {
                failure = errorText(db.lastError());
                db.rollback();
            }
        } else if (inTransaction) {
            db.rollback();
        }
        if (!failure.isEmpty()) {
            reportError(failure);
            break;
        }
        newest = date;
        i = end;
    }

    if (OnProgress && !pending.empty())
        OnProgress(int(i), int(pending.size()));
    // Blocks that ran before the SysInfo table existed are recorded now.
    if (newest.isValid() && newest > current)
        recordDate(db, newest);
}

} // namespace quellix
