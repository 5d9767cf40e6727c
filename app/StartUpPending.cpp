/*
 * Keeps two start-up steps as empty calls and gives pushed card-operation results a handler that
 * throws NotYetProvided.
 */
#include "StartUpPending.h"

#include "core/tools/Exceptions.h"
#include "remote/RemoteSvrPush.h"

namespace quellix {

void StartUpPending::CreateDataModules(TDMSys &) {}
void StartUpPending::WireAndStart(TDMSys &) {}

void StartUpPending::WirePushSlots(RemoteSvrPush &push, Tdm_Common &)
{
    push.OnCardOperateResultAffirmCome = [](int) { throw NotYetProvided(); };
}

} // namespace quellix
