/*
 * Binds function numbers to the dialogs and pages they open. Each opener keeps its own copy of the
 * services, so it stays usable after Register returns, but the objects those copies point to must
 * outlive it.
 */
#include "ClientAccessForms.h"

#include "Tfm_DownloadBackupFromCloud.h"

namespace quellix {

void ClientAccessForms::Register(const RegisterOpener &registerOpener, const CloudBackupServices &cloud,
                                 const OnlinePageServices &pages)
{
    // The enumerator's value doubles as the function number, so changing one moves the page to
    // another number.
    for (const auto kind : {TfrmOnlinePage::ManageOnline, TfrmOnlinePage::WXOnline, TfrmOnlinePage::ZVSCOnline,
                            TfrmOnlinePage::LorvantSCOnline}) {
        registerOpener(int(kind), [kind, pages](FunctionCall &call) {
            TfrmOnlinePage::ShowPage(kind, pages, call.parent);
            return true;
        });
    }
    registerOpener(724, [cloud](FunctionCall &call) {
        Tfm_DownloadBackupFromCloud::ShowDownloadBackup(cloud, call.parent);
        return true;
    });
}

} // namespace quellix
