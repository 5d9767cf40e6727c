/*
 * Keeps a count of consecutive failures and a set of locked cards, both under the same normalised
 * number and only in memory. Callers report each result through Failed or Succeeded and have to
 * ask IsLocked themselves, as neither of those turns an entry away.
 */
#include "CardPasswordGuard.h"

namespace quellix {

CardPasswordGuard::CardPasswordGuard(std::function<void(const QString &)> log) : m_log(std::move(log)) {}

QString CardPasswordGuard::key(const QString &cardNo)
{
    // Card numbers compare without case everywhere in the shop.
    return cardNo.trimmed().toCaseFolded();
}

bool CardPasswordGuard::IsLocked(const QString &cardNo) const
{
    return m_locked.contains(key(cardNo));
}

int CardPasswordGuard::Failures(const QString &cardNo) const
{
    return m_failures.value(key(cardNo));
}

bool CardPasswordGuard::Failed(const QString &cardNo, const QString &where)
{
    const QString k = key(cardNo);
    const int count = ++m_failures[k];
    if (m_log)
        m_log(QStringLiteral("会员卡[%1]%2验证失败，连续第%3次").arg(cardNo.trimmed(), where).arg(count));
    // The fifth failure locks the card and returns true; a sixth is still counted and logged but
    // returns false.
    if (count < MaxTries || m_locked.contains(k))
        return false;
    m_locked.insert(k);
    if (m_log)
        m_log(QStringLiteral("会员卡[%1]密码连续输错%2次，本次运行中不再接受该卡的密码").arg(cardNo.trimmed()).arg(MaxTries));
    return true;
}

void CardPasswordGuard::Succeeded(const QString &cardNo)
{
    const QString k = key(cardNo);
    // Four wrong entries and a right one start the count afresh, but a locked card stays locked
    // with its count.
    if (!m_locked.contains(k))
        m_failures.remove(k);
}

QString CardPasswordGuard::LockedText()
{
    return QStringLiteral("该卡密码连续输错%1次，已被锁定，请重新启动程序后再试").arg(MaxTries);
}

} // namespace quellix
