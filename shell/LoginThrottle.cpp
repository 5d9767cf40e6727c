/*
 * Binds the general failure record to the log-in table by user.
 */
#include "LoginThrottle.h"

namespace quellix {

LoginThrottle::LoginThrottle(DbConnection &db)
    : FailureRecord(db, QStringLiteral("SysUser_LoginFailure"), QStringLiteral("intUserID"))
{
}

} // namespace quellix
