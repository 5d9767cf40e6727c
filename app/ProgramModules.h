#pragma once

#include "ProgramSettingsNeighbours.h"
#include "RequiredServices.h"
#include "SMSSendDialogs.h"
#include "SystemLinks.h"
#include "ShellNeighbours.h"
#include "SettingContributions.h"
#include "core/sys/TDMSys.h"
#include "remoteui/Tfm_SvrAccessStatus.h"
#include "shell/ShellServices.h"

#include <functional>
#include <memory>

class QWidget;

namespace quellix {

class CommissionSheetNeighbours;
class CommonRemoteCallAdapter;
class CommonUiFunctions;
class DaoCommonAdapter;
class TDMBasicDataPurview;
class TDMSysUpgrade;
class TDMSysWeb;
class TDM_Thread;
struct DeskServices;
class TDM_Basic;
class TDM_Member;
class TDM_Model_SysUser;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class RemoteSvrPush;
class TdmSystemWin;
class TfrmMDIMain;
class Tfm_DisposeWaitDlg;
class Tfm_RemoteCallWaitDlg;
class Tfm_RemoteCallWaitResult;
class RemoteCallWaitOnFirstUse;
class Tdm_UploadRecords;
class UploadServerLink;
class SaleHost;
class ArrangeSheetPrinting;
class CommissionEditorSettings;
class Tdm_SvrReduData;
class TDM_Sale;
class Tdm_Arrange;

// The long-lived modules of one run, created in the fixed order start-up
// requires (a module's constructor may use only those made before it),
// wired to each other, handed to the shell and started. They are freed
// in the reverse order, and the remote module, whose threads log through the
// common services into the system module, is stopped before anything it
// uses goes away.
class ProgramModules
{
public:
    ProgramModules();
    ~ProgramModules();
    ProgramModules(const ProgramModules &) = delete;
    ProgramModules &operator=(const ProgramModules &) = delete;

    // The system module, the common services, the data access object, the
    // remote module and the shell's modules and dispatcher, with every
    // folder's function numbers declared. Raises what a constructor raised.
    void CreateModules(TDMSysOptions options = {});
    // The main window (and its fingerprint control when the machine uses one).
    void CreateMainWindow();
    // When the remote module's workers start: at once, or once the log-in
    // window is up (or its OK handled without it), so that their threads and
    // first requests do not hold up the log-in window at every start.
    enum class WorkerStart { Now, WhenLoginShown };
    // The callbacks, the remote module's values and its start with the
    // heartbeat settings, the system module's start; the upgrade check is
    // queued for the event loop.
    void WireAndStart(WorkerStart workers = WorkerStart::Now);
    // The heartbeats, the push side's basic-information and notification
    // threads, the client-access exchange (which brings the server time the
    // log-in may wait for) and the retry of a cloud backup upload left by an
    // earlier run: once, however often asked, and not once the program is
    // ending.
    void StartWorkers();
    bool WorkersStarted() const { return m_workersStarted; }
    // Main window first, then the remote module (joins its threads and logs
    // out), then every other module in reverse.
    void Shutdown();

    // The upgraders' web-site and version-server base: the scheme, host and
    // port of the service base URL.
    static QString UpgradeBaseUrl(const QString &hostUrl);

    // Queues the first upgrader's automatic check for the event loop, once
    // however many connects come before it runs; none once the main window
    // is closing (its backup reconnects, and a check then would outlive it).
    // It runs UpgradeCheckDelayMs after it was armed: its web request and its
    // network stack would otherwise hold up the log-in window at every start.
    void ArmUpgradeCheck();
    int UpgradeCheckDelayMs = 5000;
    // How many checks were queued so far.
    int UpgradeChecksArmed() const { return m_upgradeChecksArmed; }
    bool UpgradeCheckQueued() const { return m_upgradeCheckQueued; }

    std::unique_ptr<TDMSys> sys;
    std::unique_ptr<Tdm_Common> common;
    std::unique_ptr<TDMSysWeb> web;
    // The system module's messages, questions and end of the program, and
    // (once the client access is made) its server time and fingerprint driver.
    std::unique_ptr<SystemLinks> systemLinks;
    std::unique_ptr<SystemNeighbourLinks> systemNeighbours;
    SMSSendDialogs smsSendDialogs;
    std::unique_ptr<TDMSysUpgrade> upgrade;
    // The upgraders' messages, question and wait panel.
    std::unique_ptr<class UpgradeMessageUi> upgradeUi;
    std::unique_ptr<DaoCommonAdapter> daoCommon;
    std::unique_ptr<Tdm_UploadRecords> uploadQueue;
    std::unique_ptr<Tdm_DAO> dao;
    // The remote module with its basic service module, what the servers
    // push, the upload queue's server, the remote waits and the generic call
    // (the push side is stopped before the remote module).
    std::unique_ptr<class RemoteModules> remoteModules;
    // The mirror's clock, log and prompts; made before it, gone after it.
    std::unique_ptr<class MirrorNeighbours> mirrorNeighbours;
    // The card-account client of the chain's server, and the card data
    // mirror whose table download it asks for and which answers card calls
    // while the shop works semi-offline; before the member modules, whose
    // card bookings go through them.
    std::unique_ptr<Tdm_SvrReduData> mirror;
    std::unique_ptr<class Tdm_AccountMgr> accountMgr;
    // The payment dialogs, over the card-account client.
    std::unique_ptr<class PaymentModules> payments;
    // What the customer screens open of the modules made after the members
    // (the card issue, the card balances, the credit account); it outlives
    // the member modules that hand it to the screens.
    std::unique_ptr<class MemberFormLinks> memberFormLinks;
    // The member data layer, its wrong-password counts, the member facade,
    // the gift catalogue, the pictures, the customer screens, the desk's
    // reminder lines and the extra records, made once the card-account
    // client exists.
    std::unique_ptr<class MemberModules> members;
    // The card types, the card dialog, the service charges, the
    // card-operation window and the card list, made once the members and
    // the cashier's data module exist.
    std::unique_ptr<class CardModules> cards;
    // The cashier's calculators of a commission split's money, made once.
    std::unique_ptr<class IGainMoneyCalculator> gainCalculator;
    IGainMoneyCalculator &GainCalculator();
    // What the cashier's data module takes from the program.
    std::unique_ptr<SaleHost> saleHost;
    std::unique_ptr<ArrangeSheetPrinting> arrangeSheetPrinting;
    std::unique_ptr<TDMBasicDataPurview> purview;
    std::unique_ptr<TDM_Model_SysUser> sysUser;
    // The fingerprint module: the enrolment service (the reader the shell
    // and the card device use), the simulated reader and its driver when
    // the machine uses fingerprints, and the member template
    // synchronisation the server's figures start.
    std::unique_ptr<class FingerprintModules> fingerprint;
    // What the settings form reaches in the other modules, made once they all are.
    std::unique_ptr<ProgramSettingsNeighbours> settingsServices;
    SettingContributions settingRows;
    // The shell: its workers, the forms' and the desk's services, the
    // session and closing neighbours, the dispatcher with every folder's
    // function numbers, the common commands and the main window.
    std::unique_ptr<class ShellModules> shell;
    // The basic data of the service items and products, the item screens
    // and the item picker the cashier and the stock windows open.
    std::unique_ptr<class ItemModules> items;
    // The sale-data upload and the status screen's face of the mirror.
    std::unique_ptr<class UploadModules> uploads;
    // The client-access service: the server time, quota and
    // messages of the run, the protection password and the cloud backup.
    std::unique_ptr<class ClientAccessModules> clientAccess;
    // The card reader, the visual-card printer, the customer display and the
    // swipe slot, published as their instances.
    std::unique_ptr<class DeviceModules> devices;
    // The wallet payments: the trade module, its trade lists and the
    // whole-bill wallet payment of the cashier.
    std::unique_ptr<class WalletModules> wallet;
    // The receipt printer's raw port and the printing service over it
    // (receipts, card bills, the cash drawer); published as its instance,
    // held shared so this header needs none of their types.
    std::unique_ptr<class BillPrintHost> billPrintHost;
    std::shared_ptr<class ReceiptPrinterPort> receiptPort;
    std::shared_ptr<class TDMBillPrint> billPrint;
    void CreateBillPrint();
    // The SMS client and the messages inbox, made right after the
    // client-access service, before the mirror and the cards that use them.
    std::unique_ptr<class MessagingModules> messaging;
    // The reminder SMS queue, the SMS window and the mass SMS's member
    // numbers, made once the member modules exist.
    std::unique_ptr<class SMSSendModules> smsSending;
    // The wage periods and sheet, made once the SMS client exists.
    std::unique_ptr<class WageModules> wages;
    // The transfers between the chain's shops, made once stock and remote exist.
    std::unique_ptr<class TransferModules> transfers;
    // The report framework: stored and coded reports, the report menus.
    std::unique_ptr<class ReportModules> reports;
    std::unique_ptr<class BusinessSheetModules> businessSheets;
    // The turnover sheets and charts (210, 511, 513, 514).
    std::unique_ptr<class TurnoverSheetModules> turnoverSheets;
    // The stock data module (the item list's rebuild, the cashier's stock,
    // the data clearing's balances), the daily movement summary, stock
    // taking, the suppliers and the stock windows.
    std::unique_ptr<class StockModules> stock;
    // The cashier's data module.
    std::unique_ptr<TDM_Sale> sale;
    // Dispatch of bill lines, handed to the cashier's line frame.
    std::unique_ptr<Tdm_Arrange> arrange;
    // The employee module, the staff forms, the commission editors and sheets.
    std::unique_ptr<class StaffModules> staff;
    // The income and expense bills, the daily business figures and the
    // recalculation queue of the day tables with its wait and card prompts.
    std::unique_ptr<class BackCalcModules> backCalcModules;
    // The server's card results over the queue, which the status screen,
    // made before it, opens.
    std::unique_ptr<class CardResultPrompter> cardResultPrompter;
    void FreeBackCalcModules();
    // The cashier's settlement and void, and the notices after a settlement;
    // settlements cut short are repaired once the loop runs.
    std::unique_ptr<class SettlementModules> settlements;
    // The cashier's windows, made once the card windows and the visual-card
    // printer they open exist.
    std::unique_ptr<class CashierModules> cashier;
    // The shop's account on the chain server, which the shop form enters;
    // what it keeps reaches the remote services and the pictures at once.
    std::unique_ptr<class ShopServerAccount> shopServerAccount;

    // The services of the wired module set that are missing, each named
    // with its module; WireAndStart refuses to start while any is.
    class RequiredServices MissingServices() const;
    void CheckRequiredServices() const;

    // Whether the logged-in user is among the holders of a named right.
    bool UserHasRight(const QString &right) const;

    // A random salt kept in secrets.ini for the mirror's card password hashes.
    static QString MirrorPasswordSalt(class Secrets &secrets);

private:
    void CreateMirror();
    void CreateSaleModules();

    QMetaObject::Connection m_afterConnect;
    bool m_workersStarted = false;
    bool m_workersQueued = false;
    bool m_ending = false;
    bool m_upgradeCheckQueued = false;
    int m_upgradeChecksArmed = 0;
};

} // namespace quellix
