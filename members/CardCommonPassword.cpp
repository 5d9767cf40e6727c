#include "CardCommonPassword.h"

#include "core/sys/TDMSys.h"

namespace quellix {

CardCommonPassword::Outcome CardCommonPassword::Check(const Services &services, int cardId, const QString &password,
                                                     const QString &where)
{
    // Off until one is set.
    const QString stored = services.StoredHash ? services.StoredHash().trimmed() : QString();
    if (stored.isEmpty() || password.isEmpty() || !TDMSys::PasswordMatches(stored, password))
        return NotShared;
    const auto log = [&services](const QString &text) {
        if (services.Log)
            services.Log(text);
    };
    if (!services.HasRight || !services.HasRight(RightName())) {
        log(QStringLiteral("卡公共密码被拒绝（无权限）：卡ID %1，%2").arg(cardId).arg(where));
        return Refused;
    }
    log(QStringLiteral("使用卡公共密码：卡ID %1，%2").arg(cardId).arg(where));
    return Accepted;
}

} // namespace quellix
