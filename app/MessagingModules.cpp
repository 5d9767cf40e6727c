#include "MessagingModules.h"

#include "ClientAccessModules.h"
#include "RemoteModules.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "messaging/TDM_Notify.h"
#include "messaging/Tdm_CSSMS.h"
#include "messaging/ui/TfrmNotifyMsg.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "shell/TfrmMDIMain.h"

namespace quellix {

// What the messaging modules take from the program. The inbox: the push
// module's server messages, the viewer over the main window, the remote
// module's access settings kept in config.ini and the proxy switch of the
// SMS client and the online purchase. The SMS client: the shop's online
// account and the business clock.
class MessagingHost : public TDM_Notify::IHost, public Tdm_CSSMS::IAccount
{
public:
    MessagingHost(TDMSys &sys, Tdm_Common &common, RemoteModules &remote, ClientAccessModules &clientAccess,
                  const std::unique_ptr<TfrmMDIMain> &mainWindow, MessagingModules &messaging)
        : m_sys(sys), m_common(common), m_remote(remote.remote()), m_push(remote.push()),
          m_clientAccess(clientAccess), m_mainWindow(mainWindow), m_messaging(messaging),
          m_serial(sys.GetClientSerialNumber())
    {
    }

    bool PopMessageFromSvr(TDM_Notify::ServerMessage &m) override
    {
        return m_push.PopMessageFromSvr(m.text, m.time, m.from, m.category);
    }
    void ShowViewer(TDM_Notify &inbox) override { TfrmNotifyMsg::ShowNotifyMsg(inbox, m_mainWindow.get()); }
    QDateTime LocalNow() override { return QDateTime::currentDateTime(); }
    TDM_Notify::AccessSettings CurrentAccessSettings() override
    {
        const Tdm_RemoteSvr &r = m_remote;
        return TDM_Notify::AccessSettings{r.MainSvrEnabled(), r.ReduSvrEnabled(), r.UseProxy(),
                                          r.ProxyAddress(), r.ProxyUserName(), r.ProxyPassword()};
    }
    void WriteAccessSettings(const TDM_Notify::AccessSettings &a) override
    {
        TDMSys &s = m_sys;
        s.SetAllowAccessMainSvr(a.allowMainSvr);
        s.SetAllowAccessReduSvr(a.allowReduSvr);
        s.SetAllowUseProxy(a.useProxy);
        s.SetHPRIOProxy(a.proxy);
        s.SetHPRIOUserName(a.proxyUserName);
        s.SetHPRIOPassword(a.proxyPassword);
    }
    void SetProxySwitch(bool on) override
    {
        m_messaging.sms().UseProxy = on;
        const Tdm_RemoteSvr &r = m_remote;
        m_clientAccess.onlineBuy().SetProxy(SoapProxy{on, r.ProxyAddress(), r.ProxyUserName(), r.ProxyPassword()});
    }

    QString BaseUrl() override { return m_common.ClientAccessBaseUrl; }
    QString SerialNumber() override { return m_serial; }
    QString ProtectPassword() override { return m_common.GetOnlineProtectPwd(); }
    QDateTime Now() override { return m_sys.GetNow(); }

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    Tdm_RemoteSvr &m_remote;
    RemoteSvrPush &m_push;
    ClientAccessModules &m_clientAccess;
    const std::unique_ptr<TfrmMDIMain> &m_mainWindow;
    MessagingModules &m_messaging;
    const QString m_serial;
};

MessagingModules::MessagingModules(TDMSys &sys, Tdm_Common &common, TDMSysWeb &web, RemoteModules &remote,
                                   ClientAccessModules &clientAccess, const std::unique_ptr<TfrmMDIMain> &mainWindow)
    : m_web(web)
{
    TDMSys *s = &sys;
    // The inbox and the SMS client over one host.
    m_host = std::make_unique<MessagingHost>(sys, common, remote, clientAccess, mainWindow, *this);
    m_notify = std::make_unique<TDM_Notify>(*m_host);

    // The SMS client at the client-access service's address.
    Tdm_CSSMS::Context context;
    context.FailureFolder = common.DBFolder;
    context.Wait = &clientAccess.cloudWait();
    m_sms = std::make_unique<Tdm_CSSMS>(*m_host, std::move(context));
    Tdm_CSSMS *sms = m_sms.get();
    sms->ProxyAddress = s->GetHPRIOProxy();
    sms->ProxyUserName = s->GetHPRIOUserName();
    sms->ProxyPassword = s->GetHPRIOPassword();
    sms->UseProxy = s->GetAllowUseProxy();
    sms->SetTailSign(s->GetSMSTogetherSign());
    // The connection ends with the SMS client.
    QObject::connect(s, &TDMSys::SMSSignChanged, sms, [sms](const QString &sign) { sms->SetTailSign(sign); });
    web.SMSClient = sms;

    // The inbox: server messages, the main window's activation, its viewer,
    // and the access settings the remote module reports changed.
    TDM_Notify *notify = m_notify.get();
    QObject::connect(&remote.push(), &RemoteSvrPush::MsgFromSvrArrived, notify,
                     [notify](int) { notify->FetchServerMessages(); }, Qt::DirectConnection);
    QObject::connect(&remote.remote(), &Tdm_RemoteSvr::RemoteParamChanged, notify,
                     [notify] { notify->SaveAccessSettings(); }, Qt::DirectConnection);
}

MessagingModules::~MessagingModules()
{
    // The sending wrapper, which outlives these, points here no longer.
    if (m_web.SMSClient == m_sms.get())
        m_web.SMSClient = nullptr;
    m_sms.reset();
    m_notify.reset();
}

} // namespace quellix
