#pragma once

#include <memory>

namespace quellix {

class ClientAccessFace;
class CloudTransferWaitAdapter;
class IClientAccess;
class IOnlinePageShop;
class TDMSys;
class TDM_ClientAccess;
class Tdm_Common;
class Tdm_OnlineBuy;
class Tfm_DisposeWaitDlg;
class TdmSystemWin;

// The client-access service of a run: the server time, quota and messages,
// the protection password and the cloud backup. Its address is the shop's
// setting, there is no built-in host. The online pages and the cloud backup
// are declared under their function numbers here, and a compressed backup
// offers the cloud while it lives.
class ClientAccessModules
{
public:
    ClientAccessModules(TDMSys &sys, Tdm_Common &common, Tfm_DisposeWaitDlg &wait, IOnlinePageShop &shop,
                        TdmSystemWin &systemWin);
    ~ClientAccessModules();
    ClientAccessModules(const ClientAccessModules &) = delete;
    ClientAccessModules &operator=(const ClientAccessModules &) = delete;

    TDM_ClientAccess &access() { return *m_access; }
    Tdm_OnlineBuy &onlineBuy() { return *m_onlineBuy; }
    // The wait panel of the cloud's transfers.
    CloudTransferWaitAdapter &cloudWait() { return *m_cloudWait; }
    // The desk's "服务器信息" line and the settings' protection button.
    IClientAccess &face();

    // The exchange (which brings the server time the log-in may wait for)
    // and the retry of a cloud backup upload left by an earlier run.
    void Start();

private:
    std::unique_ptr<TDM_ClientAccess> m_access;
    std::unique_ptr<CloudTransferWaitAdapter> m_cloudWait;
    std::unique_ptr<Tdm_OnlineBuy> m_onlineBuy;
    std::unique_ptr<ClientAccessFace> m_face;
};

} // namespace quellix
