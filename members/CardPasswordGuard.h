#pragma once

#include "core/sys/FailureRecord.h"
#include "core/tools/Exceptions.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// A card's password not asked: the card is locked or the wait after its
// last wrong entry is not over. The text says which.
class ECardPasswordRefused : public Exception
{
public:
    using Exception::Exception;
};

// The wrong entries of each card's password, protection code or holder
// check, kept in the shop's database so that neither a restart nor the
// mirror while the service is down gives a guesser a fresh start. Every
// wrong entry makes the next try wait a little longer; five in a row lock
// the card's password until the administrator lifts the lock. Each refusal
// is logged, never what was typed.
class CardPasswordGuard
{
public:
    static constexpr int MaxTries = 5;
    // The longest wait one wrong entry earns.
    static constexpr int MaxDelayMs = FailureRecord::MaxDelayMs;

    CardPasswordGuard(DbConnection &db, std::function<QDateTime()> now, std::function<void(const QString &text)> log);
    CardPasswordGuard(const CardPasswordGuard &) = delete;
    CardPasswordGuard &operator=(const CardPasswordGuard &) = delete;

    // The wait after this many wrong entries in a row: a second more for
    // each, at most MaxDelayMs; none before the first.
    static int DelayMs(int failures) { return FailureRecord::DelayMs(failures); }

    // Why the card's password may not be tried now (locked, or the wait
    // of the last wrong entry not over); empty when it may.
    QString Refusal(int cardId) const;
    // Raises Refusal() when there is one.
    void Admit(int cardId) const;
    bool IsLocked(int cardId) const;
    int Failures(int cardId) const;
    int RemainingMs(int cardId) const;
    // One more wrong entry; `where` names the screen or check in the log.
    // True when this entry locked the card.
    bool Failed(int cardId, const QString &where);
    // A right entry ends the run of wrong ones.
    void Succeeded(int cardId);
    // The administrator lifts a card's lock and forgets its wrong entries;
    // `by` names him in the log. False when there was nothing to lift.
    bool Unlock(int cardId, const QString &by);

    static QString LockedText();
    static QString WaitText(int milliseconds);

private:
    DbConnection &m_db;
    FailureRecord m_failures;
    std::function<QDateTime()> m_now;
    std::function<void(const QString &)> m_log;
};

} // namespace quellix
