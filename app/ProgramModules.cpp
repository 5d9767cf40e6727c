#include "ProgramModules.h"

#include "CommonRemoteCallAdapter.h"
#include "DaoCommonAdapter.h"
#include "ProgramFunctions.h"
#include "StartUpPending.h"
#include "core/common/CommonWiring.h"
#include "core/common/ProgramVersion.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/commonui/CommonUiFunctions.h"
#include "core/commonui/CommonUiWiring.h"
#include "core/gui/MessageService.h"
#include "core/sys/IniFile.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "platform/FingerprintReaderPending.h"
#include "remote/RemoteSvrPush.h"
#include "remote/TDM_Basic.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "shell/TDMBasicDataPurview.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "items/TDM_BaseData.h"
#include "items/ui/ItemsForms.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

namespace quellix {

ProgramModules::ProgramModules() = default;

ProgramModules::~ProgramModules() { Shutdown(); }

QString ProgramModules::UpgradeBaseUrl(const QString &hostUrl)
{
    const QUrl url(hostUrl.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return hostUrl.trimmed();
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::StripTrailingSlash);
}

void ProgramModules::CreateModules(TDMSysOptions options)
{
    // 6. The system module: config.ini, the main connection, the upgrade script.
    sys = std::make_unique<TDMSys>(options);
    sys->OnShowMessage = [](const QString &text) { MessageService::information(text, QStringLiteral("提示")); };
    sys->OnAskQuestion = [](const QString &text) {
        return MessageService::question(text, QStringLiteral("提示")) == MessageService::Answer::Yes;
    };
    sys->OnTerminate = [] { QCoreApplication::exit(0); };
    shellServices.sys = sys.get();

    // 9-10. The basic service module and the common services, joined to the
    //    system module both ways (relays, run parameters, extra pay modes,
    //    the second connection over the same file).
    TDMSys *s = sys.get();
    basic = std::make_unique<TDM_Basic>(sys->ADOConnSQL(), IniFile(sys->GetConfigFileName()),
                                        [s](const QString &text) { s->WriteLog(text); });
    common = std::make_unique<Tdm_Common>(sys.get());
    CommonWiring::wireCommonToSys(*sys, *common);
    CommonUiWiring::wireCommonUi(*common);
    shellServices.common = common.get();

    web = std::make_unique<TDMSysWeb>();
    CommonUiWiring::wireWebUi(*web);
    const QString upgradeBase = UpgradeBaseUrl(sys->HostUrl());
    upgrade = std::make_unique<TDMSysUpgrade>(upgradeBase, upgradeBase, ProgramVersion::GetVersionText(),
                                              QCoreApplication::applicationDirPath(),
                                              ProgramHome::file(QStringLiteral("UpgradeBackup")));
    CommonUiWiring::wireUpgradeUi(*upgrade);
    upgrade->SetPublicKey(TDMSysUpgrade::PublicKeySetting(sys->GetConfigFileName()));
    upgrade->OnLog = [s](const QString &text, int level) { s->WriteLog(text, level); };
    // Outside tools read where the upgrade information lives.
    TDMSys::WriteIniValue(sys->GetConfigFileName(), QStringLiteral("Online"), QStringLiteral("InfoFileURL"),
                          upgrade->FirstInfoFileURL());
    shellServices.upgrade = upgrade.get();
    TDMSysUpgrade *u = upgrade.get();
    shellServices.UpgraderBusy = [u] { return u->FirstUpgrader().Busy() || u->SecondUpgrader().Busy(); };

    // 11. The data access object on the main connection.
    daoCommon = std::make_unique<DaoCommonAdapter>(*common);
    dao = std::make_unique<Tdm_DAO>(sys->ADOConnSQL(), *daoCommon);
    uploadQueue = std::make_unique<Tdm_UploadRecords>(sys->ADOConnSQL().settings(), sys->DBLock());
    dao->SetUploadQueue(*uploadQueue);

    // 12. The data modules in their fixed order.
    remote = std::make_unique<Tdm_RemoteSvr>();
    remotePush = std::make_unique<RemoteSvrPush>(*remote);
    Tdm_RemoteSvr *r = remote.get();
    basic->CommonRemoteCall = [r](const QString &verb, const QString &args) { return r->CommonRemoteCall(verb, args); };
    purview = std::make_unique<TDMBasicDataPurview>(*sys);
    shellServices.purview = purview.get();
    sysUser = std::make_unique<TDM_Model_SysUser>(sys->ADOConnSQL());
    shellServices.sysUser = sysUser.get();
    fingerprint = std::make_unique<FingerprintReaderPending>();
    shellServices.fingerprint = fingerprint.get();
    sys->EnrollDriverAttached = [reader = fingerprint.get()] { return reader->HasDriver(); };
    StartUpPending::CreateDataModules(*sys);
    systemWin = std::make_unique<TdmSystemWin>(*sys, *purview, shellServices);
    commonFunctions = std::make_unique<CommonUiFunctions>(*sys, *common, upgrade.get());
    // Each folder declares its function numbers and their openers.
    ProgramFunctions::Register(*systemWin, *sys, shellServices, *commonFunctions);
    baseData = std::make_unique<TDM_BaseData>(
        sys->ADOConnSQL(), [s](const QString &maxCodeSql, const QString &kind) { return s->MakeNewCode(maxCodeSql, kind); });
    baseData->LoadSettings();
    ItemsServices items;
    items.db = &sys->ADOConnSQL();
    items.dao = dao.get();
    items.baseData = baseData.get();
    items.uploads = uploadQueue.get();
    items.getRunParam = [c = common.get()](const QString &name, const QString &defaultValue) {
        return c->GetRunParam(name, defaultValue);
    };
    items.setRunParam = [c = common.get()](const QString &name, const QString &value) {
        c->SetRunParam(name, QStringLiteral("0"), value);
    };
    ItemsForms::Register(*systemWin, items);

    // 13. The three remote wait dialogs: the one a queued typed call waits
    //     behind (the remote module's wait interface), the one for a generic
    //     call with a result callback, and the one for background work,
    //     which the common services' waited generic calls use.
    remoteWait = std::make_shared<Tfm_RemoteCallWaitResult>();
    remote->SetWaitUi(remoteWait);
    remoteCallWaitDlg = std::make_unique<Tfm_RemoteCallWaitDlg>();
    Tfm_RemoteCallWaitDlg::SetInstance(remoteCallWaitDlg.get());
    disposeWaitDlg = std::make_unique<Tfm_DisposeWaitDlg>();
    Tfm_DisposeWaitDlg::SetInstance(disposeWaitDlg.get());
    remoteCall = std::make_unique<CommonRemoteCallAdapter>(*remote, disposeWaitDlg.get());
    common->RemoteCall = remoteCall.get();

    // 14-15. Visual card and card device.
    StartUpPending::OpenDevices(*sys);
}

void ProgramModules::CreateMainWindow()
{
    // 16. The main window.
    mainWindow = std::make_unique<TfrmMDIMain>(*sys, *systemWin, shellServices);
    // 21. Fingerprints, when switched on for this machine.
    if (sys->GetEnrollEnabled())
        mainWindow->CreateFingerprintControl();
}

void ProgramModules::WireAndStart()
{
    // 23. The remote module's event slots. Server addresses it learns are
    //     kept in config.ini (the slots run on the GUI thread), so they
    //     survive a restart; log-in cookies go to the run parameters. The
    //     slots of modules not built yet get their stand-ins.
    Tdm_Common *c = common.get();
    TDMSys *s = sys.get();
    remote->OnLog = [c](const QString &text) { c->LogText(text); };
    remote->OnShopSvrUrlChanged = [s](Tdm_RemoteSvr &m) {
        s->SetShopSvrWSUrl(m.MainURL1());
        s->SetShopSvrWSUrl2(m.MainURL2());
    };
    remote->OnReduSvrUrlChanged = [s](Tdm_RemoteSvr &m) {
        s->SetBackUpHostUrl(m.ReduURL1());
        s->SetBackUpHostUrl2(m.ReduURL2());
    };
    remote->OnMainLoginCookie = [c](const QString &cookie) {
        c->SetRunParam(QStringLiteral("LoginCookie"), QString(), cookie);
    };
    remote->OnReduLoginCookie = [c](const QString &cookie) {
        c->SetRunParam(QStringLiteral("LoginReduCookie"), QString(), cookie);
    };
    // What the servers push: the edition of the last shop notice shown goes
    // back to config.ini, the extra pay modes go with the request for the
    // basic information, refusals of background calls are shown later; the
    // handlers of modules not built yet get their stand-ins.
    RemoteSvrPush *push = remotePush.get();
    const QString configFile = sys->GetConfigFileName();
    push->OnSvrInfoEdition = [configFile](int edition) {
        TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QStringLiteral("SvrInfoEditionNumber"),
                              QString::number(edition));
    };
    push->OnGetClientToSvrData = [c](int kind) { return c->ExtraPayModesToXml(kind); };
    remote->OnUserMessage = [c](int kind, const QString &text) { c->PostAsyncMessage(kind, text); };
    StartUpPending::WirePushSlots(*push, *c);

    // 24. Account, URL refresh, log-out at the end.
    remote->SetWebAccount(sys->WebUserName(), sys->WebPassword());
    remote->SetAutoUpdateSvrURL(sys->GetAutoUpdateSvrURL());
    remote->SetLogoutOnExit(true);
    push->SetInfoEditionNumber(TDMSys::ReadIniValue(configFile, QStringLiteral("Online"),
                                                    QStringLiteral("SvrInfoEditionNumber"), QStringLiteral("0"))
                                   .toInt());
    QString clientContext;
    Tvx_StrTools::SetParamValueStrict(clientContext, QStringLiteral("SerialNumber"), sys->GetClientSerialNumber());
    Tvx_StrTools::SetParamValueStrict(clientContext, QStringLiteral("BossMobilePhone"), sys->GetBossMobilePhone());
    push->SetClientContext(clientContext);
    push->SetCanCardOperateClientAffirm(sys->SystemProfile().GetBool(618, true));

    // 26. Options, proxy and identity.
    remote->SetSpeedSwitchOn(true);
    remote->SetMainSvrEnabled(sys->GetAllowAccessMainSvr());
    remote->SetReduSvrEnabled(sys->GetAllowAccessReduSvr());
    remote->SetUseProxy(sys->GetAllowUseProxy());
    remote->SetProxy(sys->GetHPRIOProxy());
    remote->SetProxyUserName(sys->GetHPRIOUserName());
    remote->SetProxyPassword(sys->GetHPRIOPassword());
    remote->SetCallTimeoutSec(sys->GetWaitRemoteCallResultMaxSec());
    remote->SetCanSelfStopWait(sys->GetCanSelfStopWaitAsynCall());
    remote->SetVersionNumber(ProgramVersion::GetVersionText());
    remote->SetClientSerialNumber(sys->GetClientSerialNumber());
    // The server recognises this shop's session across restarts.
    remote->SetMainLoginCookie(common->GetRunParam(QStringLiteral("LoginCookie"), QString()));
    remote->SetStationID(common->GetCurrentStationID());
    StartUpPending::WireAndStart(*sys);

    // 27. The heartbeats start with the basic module's settings.
    remote->Start(QString::number(sys->ShopID()), basic->GetHeartbeatIntervalSec(), basic->GetSvrHeartbeatMaxSec(),
                  sys->HostUrl(), sys->ShopSvrWSUrl(), sys->ShopSvrWSUrl2(), sys->BackUpHostUrl(), sys->BackUpHostUrl2(),
                  sys->VersionBuild());
    remotePush->Start();

    // The record upload queue sends through the remote module. Key-map
    // entries are written by the data access object on its own (GUI) thread.
    uploadQueue->SetUploadHandler([r = remote.get()](const QString &tag, int action, const QDomDocument &doc, int &id,
                                                     QString &error) {
        return r->TableRecordsUpload(tag, action, doc, id, error);
    });
    uploadQueue->SetStoreGlobalKey([d = dao.get(), ctx = common.get()](int tableId, int globalKey, const QString &guid) {
        QMetaObject::invokeMethod(ctx, [d, tableId, globalKey, guid] { d->StoreGlobalKey(tableId, globalKey, guid); },
                                  Qt::QueuedConnection);
    });
    uploadQueue->SetLog([c](const QString &text) { c->LogText(text); });
    uploadQueue->Start(common->StartUploadQueue);

    // 29.2 Business clock, cached settings, timers.
    sys->Start();

    // The first upgrader checks quietly once the loop runs, so a slow site
    // never holds the start-up, and again after every later connect.
    ArmUpgradeCheck();
    sys->OnAfterConnect = [this] { ArmUpgradeCheck(); };
}

void ProgramModules::ArmUpgradeCheck()
{
    if (m_upgradeCheckQueued || !upgrade)
        return;
    m_upgradeCheckQueued = true;
    ++m_upgradeChecksArmed;
    QTimer::singleShot(0, common.get(), [this] {
        m_upgradeCheckQueued = false;
        if (upgrade)
            upgrade->CheckFirst();
    });
}

void ProgramModules::Shutdown()
{
    if (sys)
        sys->OnAfterConnect = nullptr;
    mainWindow.reset();
    // The upload worker sends through the remote module.
    if (uploadQueue)
        uploadQueue->Stop();
    // Its threads log through the common services into the system module;
    // the push side's threads use it.
    remotePush.reset();
    remote.reset();
    remoteWait.reset();
    if (common)
        common->RemoteCall = nullptr;
    remoteCall.reset();
    if (Tfm_DisposeWaitDlg::Instance() == disposeWaitDlg.get())
        Tfm_DisposeWaitDlg::SetInstance(nullptr);
    disposeWaitDlg.reset();
    if (Tfm_RemoteCallWaitDlg::Instance() == remoteCallWaitDlg.get())
        Tfm_RemoteCallWaitDlg::SetInstance(nullptr);
    remoteCallWaitDlg.reset();
    if (basic)
        basic->CommonRemoteCall = nullptr;
    systemWin.reset();
    commonFunctions.reset();
    shellServices = ShellServices();
    baseData.reset();
    fingerprint.reset();
    sysUser.reset();
    purview.reset();
    dao.reset();
    uploadQueue.reset();
    daoCommon.reset();
    upgrade.reset();
    web.reset();
    common.reset();
    basic.reset();
    sys.reset();
}

} // namespace quellix
