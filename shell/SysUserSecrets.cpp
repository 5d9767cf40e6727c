#include "SysUserSecrets.h"

#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"

#include <sodium.h>

namespace quellix {

void SysUserSecrets::SetPassword(DbConnection &db, int userId, const QString &password)
{
    db.exec(QStringLiteral("update BasicData_SysUser set vhrPassword=? where intID=?"),
            {TDMSys::MakePasswordHash(password), userId});
}

QString SysUserSecrets::HashAnswer(const QString &answer) { return TDMSys::MakePasswordHash(answer); }

bool SysUserSecrets::Matches(const QString &stored, const QString &typed)
{
    if (!TDMSys::IsPasswordHash(stored))
        return stored == typed;
    if (sodium_init() < 0)
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool SysUserSecrets::CheckAnswer(DbConnection &db, int userId, const QString &answer)
{
    const QString stored =
        db.scalar(QStringLiteral("select vhrPrompt from BasicData_SysUser where intID=?"), {userId}, QString()).toString();
    if (stored.isEmpty() || !Matches(stored, answer))
        return false;
    if (!TDMSys::IsPasswordHash(stored))
        db.exec(QStringLiteral("update BasicData_SysUser set vhrPrompt=? where intID=? and vhrPrompt=?"),
                {HashAnswer(answer), userId, stored});
    return true;
}

} // namespace quellix
