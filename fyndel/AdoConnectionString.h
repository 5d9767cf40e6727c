#pragma once

#include <QHash>
#include <QString>

class QSqlDatabase;

namespace quellix::fyndel {

// The caller's ADO-style connection string ("Provider=...;Data Source=...")
// read as case-blind key/value pairs, and the Qt SQL driver it maps onto: a
// SQLite file, or a PostgreSQL server when the provider names one. Callers
// keep writing the strings they always wrote; only the keys that pick the
// database and the account matter here.
class AdoConnectionString
{
public:
    enum class Driver { None, Sqlite, Postgres };

    static AdoConnectionString parse(const QString &text);

    // The value of the first key present among `keys` (compared without case).
    QString value(std::initializer_list<const char *> keys) const;
    bool has(const char *key) const;

    // Which driver the provider asks for; None when the provider is unknown.
    Driver driver() const;
    QString provider() const { return value({"Provider"}); }

    // Seconds a server may take to accept the log-in: the string's own
    // "Connect Timeout" when it is a positive number, else a few seconds, so
    // a server that never answers cannot hold the caller for ever.
    int connectTimeoutSeconds() const;

    // Adds a connection called `connectionName` and opens it read-only: a
    // look-up never writes, whatever statement it is handed. On failure
    // `error` holds the reason; the caller removes the name either way.
    bool open(const QString &connectionName, QString *error) const;

private:
    QHash<QString, QString> m_values; // lower-case key -> value
};

} // namespace quellix::fyndel
