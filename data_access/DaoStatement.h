#pragma once

#include "DaoCursor.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quellix {

class DbConnection;

// A key or amount column that holds null rather than zero or less.
inline QVariant positiveOrNull(int value) { return value > 0 ? QVariant(value) : QVariant(); }
inline QVariant positiveOrNull(double value) { return value > 0 ? QVariant(value) : QVariant(); }

// One statement of the data modules with named parameters, prepared once and
// run many times with new values. Fixed statements name their parameters
// "@name" and are set as "@name"; statements built at run time write
// ":name" and are set as "name" (the colon is the parser's, not the name's).
// Names compare case-blind, and a name used twice takes one value. Values are
// always bound, never written into the text.
//
// Setting a name the statement does not hold raises, and so does running it
// while a parameter has never been given a value: both are slips of the
// calling code that would otherwise read or write the wrong rows silently.
// The prepared form is kept until the connection is closed and reopened;
// then the statement prepares itself again.
class DaoStatement
{
public:
    DaoStatement(DbConnection &db, const QString &sql);
    DaoStatement(const DaoStatement &) = delete;
    DaoStatement &operator=(const DaoStatement &) = delete;
    ~DaoStatement();

    const QString &sql() const { return m_sql; }
    // The parameter names as they are set, in the order of first use.
    const QStringList &paramNames() const { return m_names; }
    // Position of a parameter name among paramNames(); -1 when absent.
    int paramIndex(const QString &name) const;

    // Raises DbError "Parameter 'name' not found" for a name it lacks.
    void setParam(const QString &name, const QVariant &value);
    // Forgets every value (a later run raises until they are set again).
    void clearParams();

    // Runs a statement that returns rows; the cursor stands before the first.
    DaoCursor open();
    // Runs a statement that returns no rows; answers the rows affected.
    int exec();

    // Points the statement at another connection (prepared again on next use).
    void setConnection(DbConnection &db);
    bool isOpen() const { return m_open; }

    // The text SQLite runs: every parameter replaced by "?", and for each "?"
    // the index of its name in `names`. Quoted texts, quoted names and
    // comments are copied unread.
    static QString translate(const QString &sql, QStringList &names, QList<int> &positions);

private:
    friend class DaoCursor;
    QSqlQuery &ready();
    void run(QSqlQuery &query);
    void cursorClosed() { m_open = false; }

    DbConnection *m_db;
    QString m_sql;
    QString m_translated;
    QStringList m_names;
    QList<int> m_slots;
    QList<QVariant> m_values;
    QList<bool> m_given;
    std::optional<QSqlQuery> m_query;
    bool m_open = false;
};

} // namespace quellix
