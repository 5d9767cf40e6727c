/*
 * Every action throws NotYetProvided, so CheckCanSwitchOn never returns normally and a caller
 * cannot take semi-offline mode as permitted.
 */
#include "SemiOfflineControlPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void SemiOfflineControlPending::CheckCanSwitchOn() { throw NotYetProvided(); }

void SemiOfflineControlPending::ShowAllDataSync(QWidget *) { throw NotYetProvided(); }

void SemiOfflineControlPending::ShowCardResultDisposeDlg(QWidget *) { throw NotYetProvided(); }

} // namespace quellix
