#include "CardPasswordGuard.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

CardPasswordGuard::CardPasswordGuard(DbConnection &db, std::function<QDateTime()> now,
                                     std::function<void(const QString &)> log)
    : m_db(db), m_now(std::move(now)), m_log(std::move(log))
{
}

int CardPasswordGuard::DelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    return std::min(failures, MaxDelayMs / 1000) * 1000;
}

bool CardPasswordGuard::IsLocked(int cardId) const
{
    return m_db.scalar(QStringLiteral("select bitLocked from Member_CardPasswordFailure where intCardID=?"), {cardId}, 0)
               .toInt()
        != 0;
}

int CardPasswordGuard::Failures(int cardId) const
{
    return m_db.scalar(QStringLiteral("select intFailCount from Member_CardPasswordFailure where intCardID=?"), {cardId}, 0)
        .toInt();
}

int CardPasswordGuard::RemainingMs(int cardId) const
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select intFailCount, dtmLastFail from Member_CardPasswordFailure where intCardID=?"), {cardId});
    if (!q.next())
        return 0;
    const int delay = DelayMs(q.value(0).toInt());
    const QDateTime last = QDateTime::fromString(q.value(1).toString(), kTimeFormat);
    const qint64 passed = last.isValid() ? last.msecsTo(m_now()) : -1;
    // A clock set back never makes the wait longer than it was.
    if (passed < 0)
        return delay;
    return int(std::max<qint64>(0, delay - passed));
}

QString CardPasswordGuard::Refusal(int cardId) const
{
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
    m_db.exec(QStringLiteral("insert into Member_CardPasswordFailure (intCardID, intFailCount, dtmLastFail) values (?, 1, ?) "
                             "on conflict(intCardID) do update set intFailCount = intFailCount + 1, "
                             "dtmLastFail = excluded.dtmLastFail"),
              {cardId, m_now().toString(kTimeFormat)});
    const int count = Failures(cardId);
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)%2验证失败，连续第%3次").arg(cardId).arg(where).arg(count));
    if (count < MaxTries || IsLocked(cardId))
        return false;
    m_db.exec(QStringLiteral("update Member_CardPasswordFailure set bitLocked=1 where intCardID=?"), {cardId});
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)密码连续输错%2次，已锁定，须由管理员解除").arg(cardId).arg(MaxTries));
    return true;
}

void CardPasswordGuard::Succeeded(int cardId)
{
    m_db.exec(QStringLiteral("delete from Member_CardPasswordFailure where intCardID=? and bitLocked=0"), {cardId});
}

void CardPasswordGuard::Unlock(int cardId, const QString &by)
{
    if (!IsLocked(cardId) && Failures(cardId) == 0)
        return;
    m_db.exec(QStringLiteral("delete from Member_CardPasswordFailure where intCardID=?"), {cardId});
    if (m_log)
        m_log(QStringLiteral("会员卡(ID %1)的密码锁定已由“%2”解除").arg(cardId).arg(by));
}

QString CardPasswordGuard::LockedText()
{
    return QStringLiteral("该卡密码连续输错%1次，已被锁定，请管理员解除锁定后再试").arg(MaxTries);
}

QString CardPasswordGuard::WaitText(int milliseconds)
{
    return QStringLiteral("密码错误次数过多，请%1秒后再试").arg((milliseconds + 999) / 1000);
}

} // namespace quellix
