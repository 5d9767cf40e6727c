/*
 * Compares the typed text with the stored shared password, then checks the user's right and logs
 * the outcome.
 */
#include "CardCommonPassword.h"

#include "IMemberSession.h"

#include "core/tools/PasswordHash.h"

namespace quellix {

namespace {
const QString kParam = QStringLiteral("CardCommonPassword");
}

CardCommonPassword::Outcome CardCommonPassword::Check(IMemberSession &session, int cardId, const QString &password,
                                                     const QString &where)
{
    // Off until one is set.
    const QString stored = session.RunParam(kParam).trimmed();
    // An empty entry never matches and is not logged.
    if (stored.isEmpty() || password.isEmpty())
        return NotShared;
    const bool hashed = PasswordHash::IsHash(stored);
    if (hashed ? !PasswordHash::Matches(stored, password) : stored != password)
        return NotShared;
    // Runs before the right is checked, so a correct entry replaces the plain text even when the
    // user is then refused.
    if (!hashed)
        session.SetRunParam(kParam, PasswordHash::Make(password));
    if (!session.HasRight(RightName())) {
        session.Log(QStringLiteral("卡公共密码被拒绝（无权限）：卡ID %1，%2").arg(cardId).arg(where));
        return Refused;
    }
    session.Log(QStringLiteral("使用卡公共密码：卡ID %1，%2").arg(cardId).arg(where));
    return Accepted;
}

} // namespace quellix
