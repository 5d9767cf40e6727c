#pragma once

#include <QDateTime>

namespace quellix {

class DbConnection;

// The failed log-ins of each user, kept in the database so that closing and
// starting the program again gives a guesser no fresh start: every failure
// makes the next try of that user wait a little longer, up to a cap, and a
// good log-in forgets them. Nobody is ever locked out for good.
class LoginThrottle
{
public:
    // The longest wait one failure earns.
    static constexpr int MaxDelayMs = 30000;

    explicit LoginThrottle(DbConnection &db);

    // The wait after this many failures in a row: one second more for each,
    // at most MaxDelayMs; none before the first failure.
    static int DelayMs(int failures);

    int Failures(int userId) const;
    // What is left at `now` of the wait the user's last failure earned. A
    // clock set back never makes it longer than that wait.
    int RemainingMs(int userId, const QDateTime &now) const;
    // Counts one more failure at `now` and answers the wait it earns.
    int RecordFailure(int userId, const QDateTime &now);
    void Reset(int userId);

private:
    DbConnection &m_db;
};

} // namespace quellix
