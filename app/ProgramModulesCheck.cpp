// What the program's module set must hold once it is wired: every module the
// forms are opened with and every slot another folder fills. Start-up asks
// this before anything starts, so a forgotten wire ends the start with the
// missing module's name.
#include "ProgramModules.h"
#include "MemberModules.h"
#include "BusinessSheetModules.h"
#include "RemoteModules.h"
#include "RequiredServices.h"

#include "MessagingModules.h"
#include "CardModules.h"
#include "items/ui/ItemsForms.h"
#include "core/common/TDMSysWeb.h"
#include "core/commonui/CommonUiFunctions.h"
#include "core/common/Tdm_Common.h"
#include "devices/CardPwdPromptHooks.h"
#include "devices/TDM_VisualCard.h"
#include "members/TDM_Member.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/RemoteSvrPush.h"
#include "remote/TDM_Basic.h"
#include "remote/Tdm_RemoteSvr.h"
#include "MemberFormLinks.h"
#include "devices/Tdm_CardDevice.h"
#include "shell/desk/DeskServices.h"
#include "shell/desk/TDM_Thread.h"
#include "SettlementModules.h"
#include "sale/SaleNotices.h"
#include "stock/ui/IStockFormServices.h"

namespace quellix {

namespace {

const QString kSystem = QStringLiteral("系统模块");
const QString kMembers = QStringLiteral("会员管理");
const QString kCards = QStringLiteral("会员卡管理");
const QString kStock = QStringLiteral("库存管理");
const QString kSMS = QStringLiteral("短信");
const QString kClientAccess = QStringLiteral("客户端访问");
const QString kRemote = QStringLiteral("远程服务");
const QString kSale = QStringLiteral("收银");
const QString kItems = QStringLiteral("项目产品");

void NeedShell(RequiredServices &r, const ShellServices &g, const ShellNeighbours &n)
{
    const QString shell = QStringLiteral("主界面");
    r.Need(shell, QStringLiteral("sys"), g.sys);
    r.Need(shell, QStringLiteral("purview"), g.purview);
    r.Need(shell, QStringLiteral("sysUser"), g.sysUser);
    r.Need(QStringLiteral("指纹"), QStringLiteral("fingerprint"), g.fingerprint);
    r.Need(shell, QStringLiteral("common"), g.common);
    r.Need(QStringLiteral("程序升级"), QStringLiteral("upgrade"), g.upgrade);
    r.Need(QStringLiteral("系统设置"), QStringLiteral("settings"), g.settings);
    r.Need(shell, QStringLiteral("thread"), g.thread);
    r.Need(shell, QStringLiteral("desk"), g.desk);
    r.Need(QStringLiteral("指纹"), QStringLiteral("userEnrollment"), g.userEnrollment);
    r.Need(shell, QStringLiteral("IShellSessionNeighbours"), g.session);
    r.Need(shell, QStringLiteral("IShellClosingNeighbours"), g.closing);
    r.Need(kClientAccess, QStringLiteral("clientAccess"), g.clientAccess);
    r.Need(shell, QStringLiteral("Terminate"), g.Terminate);
    // What the neighbours were handed as the folders registered their screens.
    r.Need(QStringLiteral("服务费扣除"), QStringLiteral("AskServiceChargeDeduct"), n.serviceCharges.has_value());
    r.Need(kCards, QStringLiteral("ChangeCardPassword"), n.cardWindows);
    r.Need(QStringLiteral("数据上传"), QStringLiteral("ShowManualUpload"), n.upload.uploader && n.upload.listing);
}

void NeedDesk(RequiredServices &r, const DeskServices &d)
{
    r.Need(kMembers, QStringLiteral("IMemberReminderScreens"), d.members);
    r.Need(kSMS, QStringLiteral("ISMSSendQueueScreens"), d.sms);
    r.Need(kClientAccess, QStringLiteral("IClientAccess"), d.clientAccess);
    r.Need(QStringLiteral("主界面"), QStringLiteral("IShopQRCode"), d.shopQRCode);
}

} // namespace

RequiredServices ProgramModules::MissingServices() const
{
    RequiredServices r;
    r.Need(kSystem, QStringLiteral("TDMSys"), sys);
    r.Need(kSystem, QStringLiteral("TDM_Basic"), basic);
    r.Need(kSystem, QStringLiteral("Tdm_Common"), common);
    r.Need(kSystem, QStringLiteral("TDMSysWeb"), web);
    r.Need(QStringLiteral("程序升级"), QStringLiteral("TDMSysUpgrade"), upgrade);
    r.Need(QStringLiteral("数据访问"), QStringLiteral("Tdm_DAO"), dao);
    r.Need(QStringLiteral("数据上传"), QStringLiteral("Tdm_UploadRecords"), uploadQueue);
    r.Need(QStringLiteral("数据上传"), QStringLiteral("IUploadServer"), uploadQueue && uploadQueue->Server());
    r.Need(kRemote, QStringLiteral("Tdm_RemoteSvr"), remote);
    r.Need(kRemote, QStringLiteral("RemoteModules"), remoteModules);
    r.Need(QStringLiteral("数据镜像"), QStringLiteral("Tdm_SvrReduData"), mirror);
    r.Need(kCards, QStringLiteral("Tdm_AccountMgr"), accountMgr);
    r.Need(kMembers, QStringLiteral("MemberModules"), members);
    r.Need(kCards, QStringLiteral("CardModules"), cards);
    // Every cashier payment takes the whole-bill wallet trades.
    r.Need(kSale, QStringLiteral("WalletModules"), wallet);
    r.Need(QStringLiteral("数据镜像"), QStringLiteral("CardResultPrompter"), cardResultPrompter);
    r.Need(kSystem, QStringLiteral("TDMBasicDataPurview"), purview);
    r.Need(kSystem, QStringLiteral("TDM_Model_SysUser"), sysUser);
    r.Need(QStringLiteral("指纹"), QStringLiteral("FingerprintModules"), fingerprint);
    r.Need(kSystem, QStringLiteral("TdmSystemWin"), systemWin);
    r.Need(QStringLiteral("报表"), QStringLiteral("ReportModules"), reports);
    r.Need(kSystem, QStringLiteral("TDM_Thread"), thread);
    r.Need(kSystem, QStringLiteral("CommonUiFunctions"), commonFunctions);
    if (commonFunctions) {
        // Data clearing cuts cashier and stock bills together.
        r.Need(kSale, QStringLiteral("ISaleClearing"), commonFunctions->SaleClearing);
    }
    r.Need(kItems, QStringLiteral("ItemModules"), items);
        r.Need(QStringLiteral("数据上传"), QStringLiteral("UploadModules"), uploads);
    r.Need(kClientAccess, QStringLiteral("ClientAccessModules"), clientAccess);
    r.Need(QStringLiteral("读卡器"), QStringLiteral("DeviceModules"), devices);
    r.Need(QStringLiteral("打印"), QStringLiteral("TDMBillPrint"), billPrint);
    r.Need(kSMS, QStringLiteral("MessagingModules"), messaging);
    r.Need(kStock, QStringLiteral("TransferModules"), transfers);
    r.Need(QStringLiteral("营业报表"), QStringLiteral("TurnoverSheetModules"), turnoverSheets);
    r.Need(kSMS, QStringLiteral("SMSClient"), web && web->SMSClient);
    r.Need(kStock, QStringLiteral("StockModules"), stock);
    r.Need(kSale, QStringLiteral("TDM_Sale"), sale);
    r.Need(kSale, QStringLiteral("Tdm_Arrange"), arrange);
    r.Need(QStringLiteral("员工管理"), QStringLiteral("StaffModules"), staff);
    r.Need(kSale, QStringLiteral("SaleSettlement"), settlements);
    r.Need(kSMS, QStringLiteral("SaleNotices.sms"), settlements && settlements->notices().HasSMSClient());
    r.Need(QStringLiteral("经营报表"), QStringLiteral("BusinessSheetModules"), businessSheets);
    // Every event the remote modules raise reaches the module that acts on it
    // (the card results' is bound when the back-calculation starts, later).
    const auto needListener = [&r](int listeners, const char *signal) {
        // SIGNAL() marks its text with a leading code digit and the arguments.
        const QString name = QString::fromLatin1(signal + 1).section(QLatin1Char('('), 0, 0);
        r.Need(kRemote, name, listeners > 0);
    };
    if (remote)
        for (const char *signal : {SIGNAL(LogWritten(QString)), SIGNAL(ShopSvrUrlChanged()), SIGNAL(ReduSvrUrlChanged()),
                                   SIGNAL(RemoteParamChanged()), SIGNAL(DataUpdateTimeStampArrived(QDateTime)),
                                   SIGNAL(MainLoginCookieStored(QString)), SIGNAL(ReduLoginCookieStored(QString)),
                                   SIGNAL(UserMessageArrived(int, QString))})
            needListener(remote->ListenerCount(signal), signal);
    if (remoteModules && remoteModules->Pushing())
        for (const char *signal : {SIGNAL(SvrInfoEditionArrived(int)), SIGNAL(ShopRelationInfoArrived(QStringList)),
                                   SIGNAL(EnrollIntegrationFeatureArrived(int, int)), SIGNAL(MsgFromSvrArrived(int))})
            needListener(remoteModules->push().ListenerCount(signal), signal);
    // What the modules reach through slots start-up fills after making them.
    if (basic)
        r.Need(kRemote, QStringLiteral("CommonRemoteCall"), basic->RemoteCall());
    if (common)
        r.Need(kRemote, QStringLiteral("RemoteCall"), common->RemoteCall);
    if (common)
        r.Need(kSMS, QStringLiteral("IMemberMobileSources"), common->MobileSources);
    if (web)
        r.Need(kMembers, QStringLiteral("ISMSSendDialogs"), web->Dialogs);
    r.Need(QStringLiteral("读卡器"), QStringLiteral("ICardPwdPrompt"), CardPwdPromptHooks::Prompt);
    r.Need(QStringLiteral("主界面"), QStringLiteral("ShellNeighbours"), shellNeighbours);
    if (shellNeighbours)
        NeedShell(r, shellServices, *shellNeighbours);
    r.Need(QStringLiteral("主界面"), QStringLiteral("DeskServices"), desk);
    if (desk)
        NeedDesk(r, *desk);
    return r;
}

void ProgramModules::CheckRequiredServices() const { MissingServices().Verify(); }

} // namespace quellix
