/*
 * Fetches the holders of a right and scans them for the logged-in user's ID, afresh on each call.
 */
#include "UserRights.h"

#include "core/sys/TDMSys.h"
#include "shell/TDM_Model_SysUser.h"

namespace quellix {

bool UserHoldsRight(TDMSys &sys, TDM_Model_SysUser &sysUser, const QString &right)
{
    QList<TDM_Model_SysUser::UserEntry> holders;
    sysUser.GetUsersWithPurview(holders, right);
    // An ID that is not a number becomes 0.
    const int user = sys.User().ID().toInt();
    for (const auto &holder : holders)
        if (holder.id == user)
            return true;
    return false;
}

} // namespace quellix
