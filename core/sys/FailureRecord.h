#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

class DbConnection;

// Wrong entries in a row per key (a user, a card), kept in a table of the
// database so that a restart gives a guesser no fresh start: each one makes
// the next try of that key wait a second longer, up to a cap. The table has
// the key column, intFailCount and dtmLastFail; its name and the key's are
// the caller's constants.
class FailureRecord
{
public:
    // The longest wait one wrong entry earns.
    static constexpr int MaxDelayMs = 30000;

    FailureRecord(DbConnection &db, QString table, QString keyColumn);

    // The wait after this many wrong entries in a row: one second more for
    // each, at most MaxDelayMs; none before the first.
    static int DelayMs(int failures);

    int Failures(int key) const;
    // What is left at `now` of the wait the key's last wrong entry earned. A
    // clock set back never makes it longer than that wait.
    int RemainingMs(int key, const QDateTime &now) const;
    // Counts one more wrong entry at `now`; answers how many there are now.
    int Record(int key, const QDateTime &now);
    void Reset(int key);

private:
    DbConnection &m_db;
    QString m_table;
    QString m_key;
};

} // namespace quellix
