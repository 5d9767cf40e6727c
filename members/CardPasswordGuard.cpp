/*
 * Keeps a lock flag beside the failure counts that FailureRecord holds for each card. A caller
 * asks Admit or Refusal before testing a password, then reports the result through Failed or
 * Succeeded, which decide what the next Refusal says.
 */
#include "CardPasswordGuard.h"

#include "core/sys/DbConnection.h"

namespace quellix {

CardPasswordGuard::CardPasswordGuard(DbConnection &db, std::function<QDateTime()> now,
                                     std::function<void(const QString &)> log)
    : m_db(db), m_failures(db, QStringLiteral("Member_CardPasswordFailure"), QStringLiteral("intCardID")),
      m_now(std::move(now)), m_log(std::move(log))
{
}

bool CardPasswordGuard::IsLocked(int cardId) const
{
    // A card without a row counts as unlocked.
    return m_db.scalar(QStringLiteral("select bitLocked from Member_CardPasswordFailure where intCardID=?"), {cardId}, 0)
               .toInt()
        != 0;
}

int CardPasswordGuard::Failures(int cardId) const
{
    return m_failures.Failures(cardId);
}

int CardPasswordGuard::RemainingMs(int cardId) const
{
    return m_failures.RemainingMs(cardId, m_now());
}

QString CardPasswordGuard::Refusal(int cardId) const
{
    // The lock goes first because it does not run out as the wait does.
    if (IsLocked(cardId))
        return LockedText();
    const int remaining = RemainingMs(cardId);
    return remaining > 0 ? WaitText(remaining) : QString();
}

void CardPasswordGuard::Admit(int cardId) const
{
    const QString refusal = Refusal(cardId);
    if (!refusal.isEmpty())
        throw ECardPasswordRefused(refusal);
}

bool CardPasswordGuard::Failed(int cardId, const QString &where)
{
    const int count = m_failures.Record(cardId, m_now());
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)%2验证失败，连续第%3次").arg(cardId).arg(where).arg(count));
    // The fifth wrong entry goes on to lock; a sixth finds the lock set and returns false, so
    // locking is reported and logged once.
    if (count < MaxTries || IsLocked(cardId))
        return false;
    m_db.exec(QStringLiteral("update Member_CardPasswordFailure set bitLocked=1 where intCardID=?"), {cardId});
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)密码连续输错%2次，已锁定，须由管理员解除").arg(cardId).arg(MaxTries));
    return true;
}

void CardPasswordGuard::Succeeded(int cardId)
{
    // A locked card's row stays, so a right entry cannot lift the lock; that takes Unlock.
    m_db.exec(QStringLiteral("delete from Member_CardPasswordFailure where intCardID=? and bitLocked=0"), {cardId});
}

bool CardPasswordGuard::Unlock(int cardId, const QString &by)
{
    // Wrong entries alone are enough to go on, so a waiting card can be cleared before it locks.
    if (!IsLocked(cardId) && Failures(cardId) == 0)
        return false;
    m_failures.Reset(cardId);
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)的密码锁定已由“%2”解除").arg(cardId).arg(by));
    return true;
}

QString CardPasswordGuard::LockedText()
{
    return QStringLiteral("该卡密码连续输错%1次，已被锁定，请管理员解除锁定后再试").arg(MaxTries);
}

QString CardPasswordGuard::WaitText(int milliseconds)
{
    // Rounds up: 1 ms shows as 1 second and 1001 ms as 2, so a running wait never reads 0.
    return QStringLiteral("密码错误次数过多，请%1秒后再试").arg((milliseconds + 999) / 1000);
}

} // namespace quellix
