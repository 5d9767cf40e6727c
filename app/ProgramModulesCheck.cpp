// What the program's module set must hold once it is wired: every module the
// forms are opened with and the three slots filled after the module that
// holds them was made. Start-up asks this before anything starts, so a
// forgotten wire ends the start with the missing module's name.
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
#include "devices/TDM_VisualCard.h"
#include "members/TDM_Member.h"
#include "data_access/Tdm_UploadRecords.h"
#include "MemberFormLinks.h"
#include "devices/Tdm_CardDevice.h"
#include "ShellModules.h"
#include "ShellNeighbours.h"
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

} // namespace

RequiredServices ProgramModules::MissingServices() const
{
    RequiredServices r;
    r.Need(kSystem, QStringLiteral("TDMSys"), sys);
    r.Need(kSystem, QStringLiteral("Tdm_Common"), common);
    r.Need(kSystem, QStringLiteral("TDMSysWeb"), web);
    r.Need(QStringLiteral("程序升级"), QStringLiteral("TDMSysUpgrade"), upgrade);
    r.Need(QStringLiteral("数据访问"), QStringLiteral("Tdm_DAO"), dao);
    r.Need(QStringLiteral("数据上传"), QStringLiteral("Tdm_UploadRecords"), uploadQueue);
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
    r.Need(kSystem, QStringLiteral("ShellModules"), shell);
    r.Need(QStringLiteral("报表"), QStringLiteral("ReportModules"), reports);
    r.Need(kItems, QStringLiteral("ItemModules"), items);
    r.Need(QStringLiteral("数据上传"), QStringLiteral("UploadModules"), uploads);
    r.Need(kClientAccess, QStringLiteral("ClientAccessModules"), clientAccess);
    r.Need(QStringLiteral("读卡器"), QStringLiteral("DeviceModules"), devices);
    r.Need(QStringLiteral("打印"), QStringLiteral("TDMBillPrint"), billPrint);
    r.Need(kSMS, QStringLiteral("MessagingModules"), messaging);
    r.Need(kStock, QStringLiteral("TransferModules"), transfers);
    r.Need(QStringLiteral("营业报表"), QStringLiteral("TurnoverSheetModules"), turnoverSheets);
    r.Need(kStock, QStringLiteral("StockModules"), stock);
    r.Need(kSale, QStringLiteral("TDM_Sale"), sale);
    r.Need(kSale, QStringLiteral("Tdm_Arrange"), arrange);
    r.Need(QStringLiteral("员工管理"), QStringLiteral("StaffModules"), staff);
    r.Need(kSale, QStringLiteral("SaleSettlement"), settlements);
    r.Need(QStringLiteral("经营报表"), QStringLiteral("BusinessSheetModules"), businessSheets);
    // Every other neighbour is a constructor reference. These three are
    // handed to a module made before them, because what they are made over
    // needs that module first: the upload queue's server (the data access
    // object, which the remote module is made over, writes into the queue),
    // the data clearing's cashier side (the common commands are the shell's,
    // the cashier's module comes long after), and the web helpers' SMS client
    // (the shell uses the web helpers, the messaging is made after the shell).
    r.Need(QStringLiteral("数据上传"), QStringLiteral("IUploadServer"), uploadQueue && uploadQueue->Server());
    if (shell)
        r.Need(kSale, QStringLiteral("ISaleClearing"), shell->commonFunctions().SaleClearing);
    r.Need(kSMS, QStringLiteral("SMSClient"), web && web->SMSClient);
    return r;
}

void ProgramModules::CheckRequiredServices() const { MissingServices().Verify(); }

} // namespace quellix
