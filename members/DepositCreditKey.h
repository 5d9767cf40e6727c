#pragma once

#include <QString>

namespace quellix {

// The key of a deposit's member-credit part: the deposit run's key with the
// run's second place ("<run>.2" beside the card booking's "<run>.1"). Made
// by this one function wherever it is needed (the deposit, the same deposit
// tried again, the next start's look-up, the void), so the journal row and
// the bill's pay lines keep one key for both. None for a deposit without a
// key (a package card's, or one an earlier version made).
inline QString DepositCreditKey(const QString &depositKey)
{
    if (depositKey.isEmpty())
        return {};
    return depositKey.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".2");
}

} // namespace quellix
