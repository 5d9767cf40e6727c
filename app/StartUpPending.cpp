#include "StartUpPending.h"

#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix {

void StartUpPending::CreateDataModules(TDMSys &) {}
void StartUpPending::OpenDevices(TDMSys &) {}
void StartUpPending::WireAndStart(TDMSys &) {}

void StartUpPending::WireRemoteSlots(Tdm_RemoteSvr &remote)
{
    remote.OnHeartbeatSvrNotify = [](int, const QString &) { throw NotYetProvided(); };
    remote.OnHeartbeatCardOperateResults = [](const QString &) { throw NotYetProvided(); };
    remote.OnHasToShopNotify = [] { throw NotYetProvided(); };
}

} // namespace quellix
