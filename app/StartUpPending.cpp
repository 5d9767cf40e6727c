#include "StartUpPending.h"

namespace quellix {

void StartUpPending::CreateDataModules(TDMSys &) {}
void StartUpPending::OpenDevices(TDMSys &) {}
void StartUpPending::WireAndStart(TDMSys &) {}

} // namespace quellix
