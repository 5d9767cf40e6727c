#include "ProgramModules.h"
#include "FirstStart.h"
#include "members/Tdm_ImageOperate.h"
#include "remote/ShopServerAccount.h"
#include "MemberModules.h"
#include "UploadServerLink.h"
#include "SaleUploadSession.h"
#include "ServerStatusSources.h"

#include "CardBillPrinter.h"
#include "BackCalcModules.h"
#include "CardModules.h"
#include "WalletModules.h"
#include "CardListScreens.h"
#include "CardOperationScreens.h"
#include "CardOperationSettings.h"
#include "CardTypeNeighbours.h"
#include "CommissionSheetNeighbours.h"
#include "CommonRemoteCallAdapter.h"
#include "RemoteModules.h"
#include "ItemsLinks.h"
#include "MemberFormLinks.h"
#include "DeviceLinks.h"
#include "DeviceModules.h"
#include "CommissionEditorSettings.h"
#include "DeskReminderCounts.h"
#include "StaffModules.h"
#include "members/MemberReminderLists.h"
#include "staff/TDM_Employee.h"
#include "ClientAccessModules.h"
#include "FingerprintModules.h"
#include "UploadModules.h"
#include "StockModules.h"
#include "ItemModules.h"
#include "UserRights.h"
#include "SaleHost.h"
#include "SaleNoticeLinks.h"
#include "DaoCommonAdapter.h"
#include "MessagingModules.h"
#include "SMSSendModules.h"
#include "TransferModules.h"
#include "ShellModules.h"
#include "ReportModules.h"
#include "TurnoverSheetModules.h"
#include "WageModules.h"
#include "BusinessSheetModules.h"
#include "commission/IGainMoneyCalculator.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "PaymentModules.h"
#include "messaging/TDM_Notify.h"
#include "cards/CardStores.h"
#include "commission/CommissionStores.h"
#include "ProgramFunctions.h"
#include "core/common/CommonWiring.h"
#include "core/common/ProgramVersion.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/commonui/CommonUiFunctions.h"
#include "core/commonui/CommonUiWiring.h"
#include "core/gui/MessageService.h"
#include "core/sys/IniFile.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "devices/Tdm_Enroll.h"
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
#include "shell/desk/DeskServices.h"
#include "remoteui/ClientAccessFace.h"
#include "core/gui/IMemberReminderScreens.h"
#include "shell/desk/ShellCommands.h"
#include "shell/desk/TDM_Thread.h"
#include "shell/desk/TfrmNavigation2015.h"
#include "shell/desk/IUserEnrollment.h"
#include "items/ItemStores.h"
#include "items/TDM_BaseData.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/TfrmProductItemList.h"
#include "staff/StaffStores.h"
#include "members/TDM_Member.h"
#include "MirrorSemiOfflineControl.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "chain_accounts/ui/MirrorForms.h"
#include "chain_accounts/ui/Tfm_DownloadIntegrateSyncData.h"
#include "members/extra/ExtraFieldItems.h"
#include "members/extra/ui/ExtraRecordForms.h"
#include "members/TMemberController.h"
#include "members/ui/MemberFormServices.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/ProfileSetting.h"
#include "members/MemberSettings.h"
#include "reports/IBusinessDaySources.h"
#include "reports/TDM_Business_Day.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/ui/CardResultPrompter.h"
#include "reports/ui/Tfm_DayTurnoverBackCalcWaiting.h"
#include "stock/TDM_Expense.h"
#include "stock/TDM_Material.h"
#include "stock/TDM_Material_InOut_Category_Day.h"
#include "stock/TDM_Material_TakeStock.h"
#include "stock/MaterialCompanyStore.h"
#include "StockFormServicesAdapter.h"
#include "sale/print/TDMBillPrint.h"
#include "stock/ui/StockForms.h"
#include "sale/SaleSettings.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/Tdm_Arrange.h"
#include "sale/ui/ArrangeSheetPrinter.h"
#include "sale/ui/SaleForms.h"
#include "CashierModules.h"
#include "SettlementModules.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/wallet/ui/WalletForms.h"
#include "core/gui/TDMSysGui.h"
#include "core/gui/TfrmWaiting.h"
#include "remoteui/RemoteUiFunctions.h"
#include "upload/TDM_Model_TableUpdateRecord.h"
#include "upload/SaleDataUploader.h"
#include "upload/UpLoadData.h"
#include "upload/ui/UploadForms.h"
#include "core/commonui/UBackupDatabase.h"
#include "remote/TDM_ClientAccess.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remoteui/ClientAccessForms.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "remoteui/Tfm_UploadBackupToCloud.h"
#include "remoteui/TfrmReceiveFromSvrInfo.h"
#include "remoteui/Tfm_OnlineProtectPwdCheckChange.h"

#include "members/CardPasswordGuard.h"
#include "CardOperationNeighbours.h"
#include "ServiceChargeNeighbours.h"
#include "cards/GiftCatalogue.h"
#include "cards/ServiceChargeRecords.h"
#include "cards/ui/CardsForms.h"
#include "cards/ui/CardOperationForms.h"
#include "data_access/PickList.h"
#include "cards/ui/CardListForms.h"
#include "members/ui/TfrmMemberCardInfo.h"
#include "cards/ui/TfmCardAccountHistory.h"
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
    systemLinks = std::make_unique<SystemLinks>(*sys);
    sys->Prompts = systemLinks.get();

    // 9-10. The common services, joined to the system module both ways
    //    (relays, run parameters, extra pay modes, the second connection
    //    over the same file).
    TDMSys *s = sys.get();
    common = std::make_unique<Tdm_Common>(sys.get());
    CommonWiring::wireCommonToSys(*sys, *common);
    CommonUiWiring::wireCommonUi(*common);

    web = std::make_unique<TDMSysWeb>(smsSendDialogs);
    const QString upgradeBase = UpgradeBaseUrl(sys->HostUrl());
    upgrade = std::make_unique<TDMSysUpgrade>(upgradeBase, upgradeBase, ProgramVersion::GetVersionText(),
                                              QCoreApplication::applicationDirPath(),
                                              ProgramHome::file(QStringLiteral("UpgradeBackup")));
    upgradeUi = std::make_unique<UpgradeMessageUi>();
    upgrade->Ui = upgradeUi.get();
    upgrade->SetPublicKey(TDMSysUpgrade::PublicKeySetting(sys->GetConfigFileName()));
    upgrade->OnLog = [s](const QString &text, int level) { s->WriteLog(text, level); };
    // Outside tools read where the upgrade information lives.
    TDMSys::WriteIniValue(sys->GetConfigFileName(), QStringLiteral("Online"), QStringLiteral("InfoFileURL"),
                          upgrade->FirstInfoFileURL());

    // 11. The data access object on the main connection.
    daoCommon = std::make_unique<DaoCommonAdapter>(*common);
    uploadQueue = std::make_unique<Tdm_UploadRecords>(sys->ADOConnSQL().settings(), sys->DBLock());
    dao = std::make_unique<Tdm_DAO>(sys->ADOConnSQL(), *daoCommon, *uploadQueue);

    // 12. The data modules in their fixed order. First the remote module
    //     with its basic service module, what the servers push, the upload
    //     queue's server and the remote waits, ahead of the item screens
    //     that wait behind them.
    remoteModules = std::make_unique<RemoteModules>(*s, *dao, *common, *uploadQueue);
    Tdm_RemoteSvr *remote = &remoteModules->remote();
    CommonRemoteCallAdapter &call = remoteModules->call();
    Tfm_DisposeWaitDlg &processingWait = remoteModules->processingWait();
    purview = std::make_unique<TDMBasicDataPurview>(*sys);
    sysUser = std::make_unique<TDM_Model_SysUser>(sys->ADOConnSQL());
    fingerprint = std::make_unique<FingerprintModules>(
        *s, *dao, *remote, remoteModules->push(),
        [this] { return shell ? static_cast<QWidget *>(shell->mainWindow().get()) : nullptr; });
    // The shell's workers, services and dispatcher, on which each folder
    // declares its function numbers; the modules it reaches that are made
    // below are named by their slots here.
    shell = std::make_unique<ShellModules>(ShellModules::Neighbours{*s, *common, *upgrade, *web, *purview, *sysUser,
                                                                    *fingerprint, call, mirror, members, uploads, cards,
                                                                    smsSending, clientAccess, settingsServices});
    // The shell's pieces the modules below are made over.
    TdmSystemWin *systemWin = &shell->systemWin();
    TDM_Thread *thread = &shell->thread();
    CommonUiFunctions *commonFunctions = &shell->commonFunctions();
    ShellServices &shellServices = shell->services();
    const std::unique_ptr<TfrmMDIMain> &mainWindow = shell->mainWindow();
    // The client-access service (the log-in waits for its server time, the
    // desk counts its messages, a compressed backup offers the cloud), and
    // over it and the remote module the SMS client and the messages inbox,
    // which the mirror, the cards and the sheets take.
    clientAccess = std::make_unique<ClientAccessModules>(*s, *common, processingWait, *systemLinks, *systemWin);
    messaging = std::make_unique<MessagingModules>(*s, *common, *web, *remoteModules, *clientAccess, mainWindow);

    // The basic data's settings load before the stock module is made.
    items = std::make_unique<ItemModules>(*s);
    // The stock data module; creating it converts an old database once,
    // behind the wait window.
    stock = std::make_unique<StockModules>(*s, *common, *uploadQueue, *thread, *commonFunctions, shellServices);
    items->RegisterForms(*systemWin, stock->material(), *dao, *uploadQueue, *common, *remote, call, processingWait);

    // The printing service, with the member layer filling its card bills
    // once the member modules exist.
    CreateBillPrint();
    // The card-account client, before the member modules that book on it;
    // settings row 618 decides whether the server checks a bill's batch card
    // pay for a double payment.
    CreateMirror();
    accountMgr = std::make_unique<Tdm_AccountMgr>(*remote, *dao, *mirror);
    accountMgr->SetClientAffirm(ProfileSettings::ReadBool(s->SystemProfile(), MemberSettings::CanCardOperateClientAffirm));
    // The wallet payments, before the payment dialogs and the card windows
    // that open its trade dialogs.
    wallet = std::make_unique<WalletModules>(*s, *common, *dao, call, remoteModules->push(), shellServices, *systemWin);
    payments = std::make_unique<PaymentModules>(*s, *common, *dao, *remote, *accountMgr, wallet->dialogs());
    // The member data layer, the facade and the customer screens, before the
    // cashier and the card windows, which both check through them.
    memberFormLinks = std::make_unique<MemberFormLinks>(*s, *web, *dao, *items, payments->Forms());
    members = std::make_unique<MemberModules>(MemberModules::Neighbours{
        *s, *common, *remote, call, *sysUser, *daoCommon, *dao, *uploadQueue, *web, *accountMgr, *thread,
        *fingerprint->memberEnroll(), *memberFormLinks, *systemWin});
    memberFormLinks->SetMembers(*members);
    // The reminder SMS queue and the SMS window over the member modules.
    smsSending = std::make_unique<SMSSendModules>(SMSSendModules::Modules{
        *s, *common, *web, *dao, call, *messaging, *mirror, *clientAccess, *thread, *members, *stock, mainWindow});
    // The sale-data upload and its screens, and the server status screen.
    uploads = std::make_unique<UploadModules>(*s, *common, *uploadQueue, *dao, *remote, *mirror, processingWait,
                                              cardResultPrompter, *systemWin);
    CreateSaleModules();
    // The stock windows, once the item list, the customer list, the
    // cashier's product picker and the printing they use exist.
    stock->RegisterForms(*systemWin, items->baseData(),
                         std::make_unique<StockFormServicesAdapter>(*s, *web, *uploadQueue, *items, *stock, *members,
                                                                    *sale, *billPrint),
                         *billPrint);
    // 14-16. The visual card, the card device, the customer display.
    devices = std::make_unique<DeviceModules>(*s, *dao, members->member(), fingerprint->enroll(), *systemWin);
    // The report lists come before the staff forms, which open the
    // check-work method's attendance reports.
    reports = std::make_unique<ReportModules>(*s, *daoCommon, *sale, *members, *systemWin);
    // The income and expense bills, the day figures and the recalculation
    // queue, before the employee module whose setting 119 goes on to it;
    // the server's card results over the queue.
    backCalcModules = std::make_unique<BackCalcModules>(*s, *common, *uploadQueue, *stock, *members, *remote, *thread,
                                                        *sale, remoteModules->push(), *systemWin, mainWindow);
    cardResultPrompter = std::make_unique<CardResultPrompter>(backCalcModules->backCalc(), *remote);
    shell->neighbours().SetBackCalc(&backCalcModules->backCalc());
    // The employees and their commission, before the card dialog that reads
    // the employee settings.
    staff = std::make_unique<StaffModules>(StaffModules::Neighbours{
        *s, *common, *dao, *daoCommon, *uploadQueue, *remote, call, processingWait, *accountMgr, *thread, *items,
        *fingerprint, &shellServices.fingerprint, *devices, *reports, *sale, GainCalculator(),
        backCalcModules->backCalc(), *systemWin});
    // The member cards: types, issue, service charges, the card-operation
    // window and the card list.
    cards = std::make_unique<CardModules>(CardModules::Neighbours{
        *s, *common, *daoCommon, *dao, *uploadQueue, *remote, call, processingWait, *thread, *sale, *accountMgr,
        wallet->dialogs(), *members, *billPrint, fingerprint->memberEnroll(), shellServices,
        GainCalculator(), *systemWin, staff->employee(), *messaging});
    memberFormLinks->SetCards(*cards);
    // The cashier's windows, once every window they open exists.
    cashier = std::make_unique<CashierModules>(CashierModules::Neighbours{
        {*s, *sysUser, shellServices, *systemWin, *members, *cards, *remote, *fingerprint, *items, devices->visualCard(),
         *payments, *billPrint},
        *dao, *accountMgr, *sale, stock->material(), *arrange, *settlements});
    // The client-access service's server time and the fingerprint driver.
    systemNeighbours = std::make_unique<SystemNeighbourLinks>(clientAccess->access(), fingerprint->enroll());
    sys->Neighbours = systemNeighbours.get();
    // The settings form's neighbours, over the modules it changes.
    settingsServices = std::make_unique<ProgramSettingsNeighbours>(ProgramSettingsNeighbours::Modules{
        settingRows, *s, *common, *dao, *remote, *backCalcModules, staff->employee(), *stock, *billPrint,
        *clientAccess, *devices, mainWindow});
}

void ProgramModules::FreeBackCalcModules()
{
    if (shell)
        shell->neighbours().SetBackCalc(nullptr);
    if (backCalcModules)
        backCalcModules->Detach();
    cardResultPrompter.reset();
    backCalcModules.reset();
}

void ProgramModules::CreateMirror()
{
    // The card data mirror on a connection of its own per thread, its card
    // password hashes salted with the installation's own salt.
    TDMSys *s = sys.get();
    Tdm_Common *c = common.get();
    Tdm_RemoteSvr *remote = &remoteModules->remote();
    mirrorNeighbours = std::make_unique<MirrorNeighbours>(*s, *c, *remote, *messaging);
    Tdm_SvrReduData::Context context{.settings = sys->ADOConnSQL().settings(),
                                     .dbLock = sys->DBLock(),
                                     .remote = remote,
                                     .uploads = uploadQueue.get(),
                                     .host = *mirrorNeighbours,
                                     .passwordSalt = MirrorPasswordSalt(sys->GetSecrets()).toUtf8()};
    mirror = std::make_unique<Tdm_SvrReduData>(std::move(context));
    mirrorNeighbours->SetMirror(mirror.get());
    mirror->SetPrompts(mirrorNeighbours.get());
    mirror->SetStockRevoker([material = &stock->material()](const QString &billCode) {
        return material->RevokeBillsByOPKey(billCode);
    });
    MirrorForms::Register(shell->systemWin(), *mirror);
}

IGainMoneyCalculator &ProgramModules::GainCalculator()
{
    // The card screens and the commission sheets split over the same
    // calculators, made when the first of them is wired.
    if (!gainCalculator)
        gainCalculator = std::make_unique<CardOperateGainSplit::SaleCalculator<TDM_Sale>>(*sale);
    return *gainCalculator;
}

bool ProgramModules::UserHasRight(const QString &right) const
{
    return sysUser && sys && UserHoldsRight(*sys, *sysUser, right);
}

QString ProgramModules::MirrorPasswordSalt(Secrets &secrets)
{
    QString salt;
    const auto make = [&salt] { return salt = Secrets::RandomHex(32).toLower(); };
    try {
        return secrets.valueMadeOnce(QStringLiteral("MirrorPasswordSalt"), make);
    } catch (const Exception &) {
        // Unwritable: this run's hashes use it; the next run's full sync
        // hashes again with the next one.
        return salt.isEmpty() ? make() : salt;
    }
}

void ProgramModules::CreateSaleModules()
{
    // The cashier's data module over the main connection: the business clock,
    // the operator, the code rules and the recalculation queue of the shell's
    // workers; its products leave stock through the stock module. Its
    // settings load here, which also purges old uploaded rows.
    saleHost = std::make_unique<SaleHost>(*sys, *common, *sysUser, shell->thread());
    sale = std::make_unique<TDM_Sale>(sys->ADOConnSQL(), sys->SystemProfile(), sys->DBLock(), *dao, stock->material(),
                                      uploads->listing(), *saleHost);
    sale->LoadSettings();
    shell->commonFunctions().SaleClearing = sale.get();
    // Dispatch keeps its options in run parameters and prints its sheet on
    // the default printer.
    arrangeSheetPrinting = std::make_unique<ArrangeSheetPrinting>();
    arrange = std::make_unique<Tdm_Arrange>(*common, arrangeSheetPrinting.get());
    arrange->SetConnection(sys->ADOConnSQL());
    settlements = std::make_unique<SettlementModules>(SettlementModules::Neighbours{
        *sys, *dao, remoteModules->remote(), *accountMgr, *sale, stock->material(), *arrange, *saleHost,
        members->sharedController(), *messaging});
}

void ProgramModules::CreateMainWindow()
{
    shell->CreateMainWindow();
}

void ProgramModules::WireAndStart(WorkerStart workers)
{
    // 23. The remote module's and the push side's events are bound by the
    //     modules that act on them as they are made.
    Tdm_Common *c = common.get();
    TDMSys *s = sys.get();
    // The shell's pieces the modules below are made over.
    TdmSystemWin *systemWin = &shell->systemWin();
    ShellServices &shellServices = shell->services();
    const std::unique_ptr<TfrmMDIMain> &mainWindow = shell->mainWindow();
    Tdm_RemoteSvr *remote = &remoteModules->remote();
    RemoteSvrPush *push = &remoteModules->push();
    const QString configFile = sys->GetConfigFileName();
    // The mirror (whose incremental download the heartbeat's data-update
    // time arms): its local answers stand in for the server while the shop
    // works semi-offline, and its replay starts when the machine allows it.
    Tdm_SvrReduData *mirrorModule = mirror.get();
    remote->SetLocalReduCall(std::shared_ptr<ILocalReduCall>(mirrorModule, [](ILocalReduCall *) {}));
    // The reminder SMS queue reads its options.
    smsSending->Init();
    shell->neighbours().SetInbox(&messaging->notify());
    wages = std::make_unique<WageModules>(*s, *dao, staff->employee(), *sale, *messaging, *systemWin);
    transfers = std::make_unique<TransferModules>(*s, *dao, *remote, remoteModules->processingWait(), *stock, *sale,
                                                 *systemWin);
    businessSheets = std::make_unique<BusinessSheetModules>(*s, *c, *dao, *remote, *uploadQueue, *accountMgr, *members, *sale,
                                                            staff->employee(), *backCalcModules, *messaging, wallet->alipay(),
                                                            *systemWin);
    turnoverSheets = std::make_unique<TurnoverSheetModules>(*s, *c, *daoCommon, *dao, *sale, *messaging,
                                                            staff->sheetNeighbours(), *systemWin);
    settlements->StartRepair(*c, *messaging);
    settlements->RepairAfterReplays(*mirror);
    mirror->StartReplayMonitor(sys->GetHalfOfflineEnabled(), sys->GetHalfOfflineEnabled());

    // 24. Account, URL refresh, log-out at the end.
    remote->SetWebAccount(sys->WebUserName(), sys->WebPassword());
    remote->KeepLoginCookiesIn(sys->GetSecrets());
    // An account entered in the shop form is used from the next log-in on,
    // and the pictures take the shop's number and key at once.
    MemberModules *memberModules = members.get();
    shopServerAccount = std::make_unique<ShopServerAccount>(sys->ADOConnSQL(), sys->GetSecrets(), configFile,
                                                            [s, remote, memberModules] {
                                                                s->LoadShopIdentity();
                                                                remote->SetWebAccount(s->WebUserName(), s->WebPassword());
                                                                memberModules->images().SetShop(
                                                                    s->ShopID(), s->GetSecrets().value(
                                                                                     QStringLiteral("UpLoadKey"), QString()));
                                                            });
    shellServices.shopServerAccount = shopServerAccount.get();
    // The shop's details follow the chain's server once its account was
    // entered: at this start's set-up, or later in the shop form.
    shellServices.shopDetails = &remoteModules->basic();
    shellServices.ShopSetUpThisRun = [] { return FirstStart::TakeShopDetailsDue(); };
    remote->SetAutoUpdateSvrURL(sys->GetAutoUpdateSvrURL());
    remote->SetAllowedSvrHosts(sys->GetAllowedSvrHosts());
    remote->SetAnnouncedUrls(sys->GetAnnouncedSvrUrls());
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
    remote->SetStationID(common->GetCurrentStationID());
    // Nothing starts while a module another one calls is missing.
    CheckRequiredServices();
    backCalcModules->Start();

    // The queue's errors go to the program's log.
    uploadQueue->SetLog([c](const QString &text) { c->LogText(text); });
    uploadQueue->Start(common->StartUploadQueue);

    // 29.2 Business clock, cached settings, timers.
    sys->Start();
    shell->thread().Start();
    // 29.3 The client-access exchange hands its server time to the clock;
    //      the cloud backup retries a file remembered in an earlier run.
    QObject::connect(&clientAccess->access(), &TDM_ClientAccess::ServerTimeArrived, s,
                     [s](const QDateTime &time) { s->OnServerTime(time); }, Qt::DirectConnection);
    clientAccess->access().MainFormCaption = mainWindow ? mainWindow->windowTitle() : QString();
    if (workers == WorkerStart::Now) {
        StartWorkers();
    } else {
        // Nothing before the log-in waits for the workers, and the log-in's
        // wait for the server time turns the loop, so they start as soon as
        // the log-in window is up; a program ending before that (the log-in
        // left) starts none.
        shellServices.Terminate = [this, end = shellServices.Terminate] {
            m_ending = true;
            if (end)
                end();
        };
        shellServices.LoginStarted = [this] {
            if (m_workersStarted || m_workersQueued)
                return;
            m_workersQueued = true;
            QTimer::singleShot(0, common.get(), [this] {
                m_workersQueued = false;
                StartWorkers();
            });
        };
    }

    // The first upgrader checks quietly a while after the loop runs, so a
    // slow site never holds the start-up, and again after every later connect.
    ArmUpgradeCheck();
    m_afterConnect = QObject::connect(sys.get(), &TDMSys::AfterConnect, [this] { ArmUpgradeCheck(); });
}

void ProgramModules::StartWorkers()
{
    if (m_workersStarted || m_ending || !remoteModules || !remoteModules->Running())
        return;
    m_workersStarted = true;
    // 27. The heartbeats start with the basic module's settings.
    TDM_Basic &basic = remoteModules->basic();
    remoteModules->remote().Start(QString::number(sys->ShopID()), basic.GetHeartbeatIntervalSec(),
                                  basic.GetSvrHeartbeatMaxSec(), sys->HostUrl(), sys->ShopSvrWSUrl(),
                                  sys->ShopSvrWSUrl2(), sys->BackUpHostUrl(), sys->BackUpHostUrl2(), sys->VersionBuild());
    remoteModules->push().Start();
    clientAccess->Start();
}

void ProgramModules::ArmUpgradeCheck()
{
    const auto closing = [this] { return shell && shell->mainWindow() && shell->mainWindow()->Closing(); };
    if (m_upgradeCheckQueued || !upgrade || closing())
        return;
    m_upgradeCheckQueued = true;
    ++m_upgradeChecksArmed;
    QTimer::singleShot(UpgradeCheckDelayMs, common.get(), [this, closing] {
        m_upgradeCheckQueued = false;
        // A check turns a loop of its own while it downloads; after the
        // close that loop would swallow the program's quit.
        if (upgrade && !closing())
            upgrade->CheckFirst();
    });
}

void ProgramModules::Shutdown()
{
    m_ending = true;
    QObject::disconnect(m_afterConnect);
    if (shell)
        shell->CloseMainWindow();
    // The mirror's replay and loaders call the remote module, the upload
    // queue and the inbox: they end first.
    if (mirror) {
        mirror->Stop();
        mirror->SetPrompts(nullptr);
        if (remoteModules && remoteModules->Running()) {
            Tdm_RemoteSvr &remote = remoteModules->remote();
            remote.SetLocalReduCall(nullptr);
            QObject::disconnect(&remote, &Tdm_RemoteSvr::DataUpdateTimeStampArrived, nullptr, nullptr);
        }
    }
    // A payment made after this takes no wallet.
    wallet.reset();
    BillMultiPay::SetDefaultTrades(nullptr);
    // The sheets read the daily figures and their sources.
    businessSheets.reset();
    // The queue's workers end before the modules they read and feed.
    FreeBackCalcModules();
    // The cashier's windows use the settlement; the notices hold the SMS
    // client, the settlement the cashier's module.
    cashier.reset();
    settlements.reset();
    transfers.reset();
    wages.reset();
    reports.reset();
    if (shell)
        shell->neighbours().SetInbox(nullptr);
    smsSending.reset();
    messaging.reset();
    // The cashier's module uses the upload listing and the workers' queue.
    if (shell)
        shell->commonFunctions().SaleClearing = nullptr;
    gainCalculator.reset();
    sale.reset();
    // The commission stores, editors and sheets over the connection.
    staff.reset();
    // A background sale-data pass ends before the modules it uses.
    uploads.reset();
    // The workers use the database lock and the web module.
    if (shell)
        shell->FreeWorkers();
    // After the workers' jobs that refresh the day's movement; its upload
    // sweep ends before the queue it feeds.
    stock.reset();
    // The system module asks for the server time to the end.
    if (sys)
        sys->Neighbours = nullptr;
    systemNeighbours.reset();
    clientAccess.reset();
    // The upload worker sends through the remote module.
    if (uploadQueue)
        uploadQueue->Stop();
    // Their threads log through the common services into the system module;
    // the push side's threads use the remote module.
    devices.reset();
    members.reset();
    if (remoteModules)
        remoteModules->Stop();
    // The item screens' background work waits behind the processing dialog.
    items.reset();
    remoteModules.reset();
    shell.reset();
    // The service lets go of the driver's slots, the driver of the engine's.
    fingerprint.reset();
    sysUser.reset();
    purview.reset();
    dao.reset();
    uploadQueue.reset();
    daoCommon.reset();
    upgrade.reset();
    web.reset();
    common.reset();
    sys.reset();
}

} // namespace quellix
