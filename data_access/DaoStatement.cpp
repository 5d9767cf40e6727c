/*
 * Turns SQL with named parameters into a positional statement and runs it through Qt. The
 * constructor translates the text once into a name list and a slot list that says which name each
 * "?" takes; values and given flags run parallel to the names. A run passes through ready(), which
 * reuses or prepares the query, and then run(), which binds and executes it. open() leaves the
 * statement marked in use until its cursor closes, while exec() finishes at once.
 */
#include "DaoStatement.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

namespace quellix {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The pointer inside a driver handle (sqlite3_stmt*); null when finalised.
const void *handleOf(const QVariant &handle)
{
    if (!handle.isValid() || handle.isNull())
        return nullptr;
    // The variant stores the pointer itself, so constData() gives the address of that pointer and
    // one dereference yields the handle.
    return *static_cast<void *const *>(handle.constData());
}

} // namespace

DaoStatement::DaoStatement(DbConnection &db, const QString &sql) : m_db(&db), m_sql(sql)
{
    m_translated = translate(sql, m_names, m_slots);
    m_values.resize(m_names.size());
    m_given.fill(false, m_names.size());
}

DaoStatement::~DaoStatement() = default;

// For example, "a=@id or b=@ID or c=:n" becomes "a=? or b=? or c=?" with names {"@id", "n"} and
// positions {0, 0, 1}.
QString DaoStatement::translate(const QString &sql, QStringList &names, QList<int> &positions)
{
    names.clear();
    positions.clear();
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyQuoted = [&](QChar close) {
        // Copies from the opening character through the closing one; a
        // doubled closing character inside stays part of the text.
        out += sql[i++];
        while (i < n) {
            const QChar c = sql[i++];
            out += c;
            if (c == close) {
                // In 'it''s' the second quote is followed by a third, so both are copied and the
                // text goes on. A bracketed name has no such doubling here and ends at its first
                // "]".
                if (i < n && sql[i] == close && close != QLatin1Char(']')) {
                    out += sql[i++];
                    continue;
                }
                break;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            copyQuoted(c);
        } else if (c == QLatin1Char('[')) {
            copyQuoted(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                out += sql[i++];
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A block comment that is never closed runs to the end of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if ((c == QLatin1Char('@') || c == QLatin1Char(':')) && i + 1 < n && isNameChar(sql[i + 1])
                   && !(i > 0 && (isNameChar(sql[i - 1]) || sql[i - 1] == QLatin1Char(':')))) {
            // A sign right after a name character or a colon does not get here, so "12:30" and
            // "a::b" pass through unchanged.
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString bare = sql.mid(i + 1, j - i - 1);
            // "@name" keeps its sign as part of the name; ":name" does not.
            const QString name = c == QLatin1Char('@') ? QLatin1Char('@') + bare : bare;
            int index = -1;
            for (int k = 0; k < names.size(); ++k) {
                if (names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            }
            if (index < 0) {
                index = int(names.size());
                names << name;
            }
            positions << index;
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

int DaoStatement::paramIndex(const QString &name) const
{
    for (int k = 0; k < m_names.size(); ++k)
        if (m_names[k].compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

void DaoStatement::setParam(const QString &name, const QVariant &value)
{
    // The value is only stored here and bound by the next run, so it serves later runs too until
    // it is replaced or cleared.
    const int index = paramIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Parameter '%1' not found").arg(name), m_sql);
    m_values[index] = DbConnection::toDbValue(value);
    m_given[index] = true;
}

void DaoStatement::clearParams()
{
    for (int k = 0; k < m_values.size(); ++k) {
        m_values[k] = QVariant();
        m_given[k] = false;
    }
}

void DaoStatement::setConnection(DbConnection &db)
{
    if (m_open)
        throw DbError(QStringLiteral("语句仍在使用中，不能更换连接"), m_sql);
    m_query.reset();
    m_db = &db;
}

QSqlQuery &DaoStatement::ready()
{
    // Executing again would throw away the rows an open cursor is still reading.
    if (m_open)
        throw DbError(QStringLiteral("语句仍在使用中：上一次的结果尚未关闭"), m_sql);
    if (m_query) {
        // Closing a connection finalises every statement prepared on it; a
        // reopened connection needs the statement prepared again.
        const QSqlResult *result = m_query->result();
        const QSqlDriver *driver = m_query->driver();
        if (result && driver && driver->isOpen() && handleOf(result->handle()))
            return *m_query;
        m_query.reset();
    }
    const QSqlDatabase db = m_db->database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接已经断开"), m_sql);
    QSqlQuery q(db);
    // Cursors only move forward, so Qt need not cache the rows already read. This has to be set
    // before the query is prepared.
    q.setForwardOnly(true);
    if (!q.prepare(m_translated))
        m_db->raiseFor(q.lastError(), m_sql);
    m_query.emplace(std::move(q));
    return *m_query;
}

void DaoStatement::run(QSqlQuery &query)
{
    // All parameters are checked before the first bind, so a missing value stops the run before
    // anything reaches the database.
    for (int k = 0; k < m_given.size(); ++k) {
        if (!m_given[k])
            throw DbError(QStringLiteral("No value given for parameter '%1'").arg(m_names[k]), m_sql);
    }
    // A name used twice has two slots with the same index, and both receive its one value.
    for (int pos = 0; pos < m_slots.size(); ++pos)
        query.bindValue(pos, m_values[m_slots[pos]]);
    if (!query.exec()) {
        const QSqlError e = query.lastError();
        // Finished before the connection's error path runs: its lost handler
        // may close and reopen the connection under this statement.
        query.finish();
        m_db->raiseFor(e, m_sql);
    }
}

DaoCursor DaoStatement::open()
{
    QSqlQuery &query = ready();
    run(query);
    // Set only after run() succeeds: when it raises there is no cursor to clear the flag, and the
    // statement would stay in use for good.
    m_open = true;
    return DaoCursor(*this, query);
}

int DaoStatement::exec()
{
    QSqlQuery &query = ready();
    run(query);
    // Read before finish(), because an inactive query answers -1.
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

void DaoCursor::close()
{
    if (m_query)
        m_query->finish();
    if (m_statement)
        m_statement->cursorClosed();
    // With both pointers null, a second close, such as the destructor's after an explicit one,
    // does nothing; otherwise it could end a later run of the same statement.
    m_query = nullptr;
    m_statement = nullptr;
}

} // namespace quellix
