#pragma once

#include <QString>

namespace quellix {

class TDMSys;
class TDM_Model_SysUser;

// Whether the logged-in user is among the holders of a named right; the
// member layer, the cashier and start-up ask it the same way.
bool UserHoldsRight(TDMSys &sys, TDM_Model_SysUser &sysUser, const QString &right);

} // namespace quellix
