/*
 * Declares function 718 as a command whose opener shows the full-sync dialog over the caller's
 * window.
 */
#include "MirrorForms.h"

#include "Tfm_DownloadIntegrateSyncData.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

void MirrorForms::Register(FunctionRegistry &registry, Tdm_SvrReduData &mirror)
{
    FunctionEntry entry{718, QString::fromUtf8("客户端从服务端完整同步重要数据..."), 700, 170};
    entry.kind = FunctionKind::Command;
    // Captures the mirror by reference, so the mirror must outlive this entry.
    entry.opener = [&mirror](FunctionCall &call) {
        Tfm_DownloadIntegrateSyncData::ShowFullSyncDialog(mirror, call.parent);
        return true;
    };
    registry.Declare(entry);
}

} // namespace quellix
