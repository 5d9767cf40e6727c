#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace quellix {

// Counts wrong card-password (and protection-code) entries per card number
// for the whole program run. Five wrong entries in a row lock that card's
// password entry until the program ends, so a card cannot be guessed at the
// counter; every wrong entry is logged, without what was typed.
class CardPasswordGuard
{
public:
    static constexpr int MaxTries = 5;

    explicit CardPasswordGuard(std::function<void(const QString &text)> log = {});
    CardPasswordGuard(const CardPasswordGuard &) = delete;
    CardPasswordGuard &operator=(const CardPasswordGuard &) = delete;

    bool IsLocked(const QString &cardNo) const;
    // One more wrong entry for the card; `where` names the screen or check.
    // True when this entry locked the card.
    bool Failed(const QString &cardNo, const QString &where);
    // A right entry ends the run of wrong ones.
    void Succeeded(const QString &cardNo);
    int Failures(const QString &cardNo) const;

    // What a locked card's password entry answers.
    static QString LockedText();

private:
    static QString key(const QString &cardNo);

    std::function<void(const QString &)> m_log;
    QHash<QString, int> m_failures;
    QSet<QString> m_locked;
};

} // namespace quellix
