/*
 * Builds the client-access service and the online-buy module around one shared identity, then
 * hands both to the cloud backup, the online pages and the face shown by the desk. The constructor
 * only wires things together; Start sets the exchange and the upload retry going afterwards.
 * Registered openers and the backup hook keep raw pointers to these objects, so the destructor
 * takes them apart in a fixed order.
 */
#include "ClientAccessModules.h"

#include "core/common/ProgramVersion.h"
#include "core/common/Tdm_Common.h"
#include "core/commonui/UBackupDatabase.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDMSys.h"
#include "remote/TDM_ClientAccess.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remoteui/ClientAccessFace.h"
#include "remoteui/ClientAccessForms.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "remoteui/Tfm_UploadBackupToCloud.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

ClientAccessModules::ClientAccessModules(TDMSys &sys, Tdm_Common &common, Tfm_DisposeWaitDlg &wait,
                                         IOnlinePageShop &shop, TdmSystemWin &systemWin)
{
    const IniFile config(sys.GetConfigFileName());
    const auto online = [&config](const char *key) { return config.read(QStringLiteral("Online"), QLatin1String(key)).trimmed(); };
    // Stored before the identity is built, because the identity reads the address back from the
    // common module.
    common.ClientAccessBaseUrl = online("ClientAccessBaseUrl");
    const ClientAccessIdentity identity{sys.GetClientSerialNumber(), QString(), 2, common.ClientAccessBaseUrl};
    m_access = std::make_unique<TDM_ClientAccess>(sys.ADOConnSQL().settings(), identity);
    m_access->VersionRelease = ProgramVersion::GetVersionText().section(QLatin1Char('.'), 2, 2).toInt();
    TDMSys *s = &sys;
    // With a direct connection the log line is written in whichever thread emits the signal,
    // without waiting for an event loop.
    QObject::connect(m_access.get(), &TDM_ClientAccess::LogWritten, s,
                     [s](const QString &text) { s->WriteLog(text, 1); }, Qt::DirectConnection);

    m_onlineBuy = std::make_unique<Tdm_OnlineBuy>(identity, common);
    m_onlineBuy->SetProtectPasswordStore(&common);
    m_onlineBuy->SetProxy(SoapProxy{sys.GetAllowUseProxy(), sys.GetHPRIOProxy(), sys.GetHPRIOUserName(), sys.GetHPRIOPassword()});
    m_onlineBuy->SetAllowedHosts(sys.GetAllowedSvrHosts());
    m_cloudWait = std::make_unique<CloudTransferWaitAdapter>(wait);
    m_onlineBuy->SetWaitUi(m_cloudWait.get());

    const CloudBackupServices cloud{m_access.get(), m_onlineBuy.get(), &common, common.DBFolder};
    OnlinePageServices pages;
    pages.identity = identity;
    pages.shop = &shop;
    pages.weixinBaseUrl = online("WeixinShopBaseUrl");
    pages.zelvaneBaseUrl = online("ZelvaneMallBaseUrl");
    pages.lorvantBaseUrl = online("LorvantMallBaseUrl");
    pages.pageKey = sys.GetSecrets().value(QStringLiteral("PageKey"), QStringLiteral("5c3E9a1B-7F2d-4E8a-9B6c-1D0f2A3e4B5C"));
    TdmSystemWin *win = &systemWin;
    ClientAccessForms::Register([win](int id, FunctionEntry::Opener opener) { win->RegisterFunction(id, std::move(opener)); },
                                cloud, pages);
    // The lambda keeps its own copy of the services struct, since it runs long after this
    // constructor has returned.
    UBackupDatabase::OfferCloudUpload = [cloud](const QString &file) {
        Tfm_UploadBackupToCloud::OfferCloudUpload(cloud, file);
    };
    m_face = std::make_unique<ClientAccessFace>(*m_access);
}

// The client-access thread and the cloud tasks end before what they use.
ClientAccessModules::~ClientAccessModules()
{
    // The hook goes first because its copy of the services points at the objects released below.
    UBackupDatabase::OfferCloudUpload = nullptr;
    // Released before the wait adapter, to which it was given a raw pointer.
    m_onlineBuy.reset();
    m_cloudWait.reset();
    m_face.reset();
    m_access.reset();
}

IClientAccess &ClientAccessModules::face() { return *m_face; }

void ClientAccessModules::Start()
{
    m_access->Start();
    m_onlineBuy->StartRetryAsyncUpload();
}

} // namespace quellix
