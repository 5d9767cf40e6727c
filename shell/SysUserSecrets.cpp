/*
 * Hashes passwords and hint answers through TDMSys and compares typed text with what is stored.
 */
#include "SysUserSecrets.h"

#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void SysUserSecrets::SetPassword(DbConnection &db, int userId, const QString &password)
{
    db.exec(QStringLiteral("update BasicData_SysUser set vhrPassword=? where intID=?"),
            {TDMSys::MakePasswordHash(password), userId});
}

QString SysUserSecrets::HashAnswer(const QString &answer) { return TDMSys::MakePasswordHash(answer); }

bool SysUserSecrets::Matches(const QString &stored, const QString &typed)
{
    return TDMSys::PasswordMatches(stored, typed);
}

bool SysUserSecrets::CheckAnswer(DbConnection &db, int userId, const QString &answer)
{
    const QString stored =
        db.scalar(QStringLiteral("select vhrPrompt from BasicData_SysUser where intID=?"), {userId}, QString()).toString();
    // An empty stored answer matches nothing, not even an empty typed one.
    if (stored.isEmpty() || !Matches(stored, answer))
        return false;
    // The old text is part of the condition, so an answer changed since the select is not
    // overwritten with the hash of the previous one.
    if (!TDMSys::IsPasswordHash(stored))
        db.exec(QStringLiteral("update BasicData_SysUser set vhrPrompt=? where intID=? and vhrPrompt=?"),
                {HashAnswer(answer), userId, stored});
    return true;
}

} // namespace quellix
