#include "CashierModules.h"
#include "MemberModules.h"
#include "CardModules.h"

#include "PaymentModules.h"
#include "ProgramModules.h"
#include "ItemModules.h"
#include "StockModules.h"
#include "FingerprintModules.h"
#include "cards/ui/Tfm_EnrollSearch.h"
#include "cards/ui/TfrmMemberCardList.h"
#include "cards/ui/TfrmMemberCardSel.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/TDMSysGui.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TLog.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "devices/TDM_VisualCard.h"
#include "DeviceModules.h"
#include "devices/ui/VisualCardSettlePrint.h"
#include "items/TDM_BaseData.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "members/Tdm_ImageOperate.h"
#include "members/ui/MemberFormServices.h"
#include "members/ui/TfrmMemberCardInfo.h"
#include "members/ui/TfrmMemberCardSaleLog.h"
#include "members/ui/TfrmMemberList.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/ui/Tfm_EMoneyTicketComfirm.h"
#include "core/gui/MediaModule.h"
#include "sale/CashierQRCode.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/Tdm_Arrange.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmInputPSW.h"
#include "stock/TDM_Material.h"

namespace quellix {

namespace {

// Member settings the cashier reads by row.
int memberSetting(ProgramModules &m, int row)
{
    switch (row) {
    case 603:
        return m.members->member().GetNeedCardPwdOfEnroll() ? 1 : 0;
    case 606:
        return m.members->member().GetNeedVerifyMemberCredit() ? 1 : 0;
    case 611:
        return m.members->member().GetNeedCardPwdOfAccount() ? 1 : 0;
    case 622:
        return m.members && m.members->controller().GetMemberCardAtTermCanUse() ? 1 : 0;
    case 624:
        return m.members ? m.members->controller().GetSaleBillCheckCardPwdMode() : 0;
    default:
        return 0;
    }
}

bool userHasRight(ProgramModules &m, const QString &right)
{
    return m.UserHasRight(right);
}

} // namespace

CashierServicesAdapter::CashierServicesAdapter(ProgramModules &modules) : m(modules) {}

// ---- the system module ------------------------------------------------------------------

QString CashierServicesAdapter::RunParam(const QString &name, const QString &defaultValue)
{
    return m.sys->GetRunParameter(name, defaultValue);
}

QDateTime CashierServicesAdapter::Now()
{
    return m.sys->GetNow();
}

QDate CashierServicesAdapter::BusinessDate()
{
    return m.sys->GetBusinessDate();
}

int CashierServicesAdapter::ShopID()
{
    return m.sys->ShopID();
}

int CashierServicesAdapter::UserID()
{
    return m.sys->User().ID().toInt();
}

QString CashierServicesAdapter::UserName()
{
    return m.sys->User().Name();
}

bool CashierServicesAdapter::SystemFlag(int row)
{
    return m.sys->SystemProfile().GetBool(row, false);
}

bool CashierServicesAdapter::HasRight(const QString &right)
{
    return userHasRight(m, right);
}

void CashierServicesAdapter::Log(const QString &text)
{
    // The window stamps its trace itself, so it goes to the log file as it is.
    TLog::WriteLog(m.sys->GetLogFileName(), text);
}

void CashierServicesAdapter::SecurityLog(const QString &text)
{
    m.sys->WriteLog(text, 2);
}

// ---- the shell -------------------------------------------------------------------------------

bool CashierServicesAdapter::AdminCheck(const QString &right, QWidget *parent)
{
    ProgramModules *p = &m;
    return TfrmInputPSW::Execute(
        p->shellServices, 1, 0,
        [p](int id, const QString &password) { return p->sys->CheckUserPassword(QString::number(id), password); }, 11,
        QStringLiteral("管理员密码"), right, parent);
}

bool CashierServicesAdapter::AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check,
                                             QWidget *parent)
{
    return TfrmInputPSW::Execute(
        m.shellServices, 3, memberId, [check](int, const QString &password) { return check(password); }, cardId,
        QStringLiteral("会员卡密码"), QString(), parent);
}

QString CashierServicesAdapter::RunFunction(int function)
{
    QString message;
    m.systemWin->RunFunction(function, message);
    return message;
}

void CashierServicesAdapter::WaitShow(const QString &text)
{
    TDMSysGui::ShowWaitFormText(text);
}

void CashierServicesAdapter::WaitClose()
{
    TDMSysGui::CloseWaitForm();
}

bool CashierServicesAdapter::HasHelp()
{
    // The program has no help window.
    return false;
}

void CashierServicesAdapter::ShowHelp(QWidget *)
{
}

// ---- the member module ------------------------------------------------------------------------

int CashierServicesAdapter::MemberSetting(int row)
{
    return memberSetting(m, row);
}

// The member service answers card look-ups; while it cannot be reached the
// remote module asks the mirror instead.
void CashierServicesAdapter::LoadCardByCardNO(const QString &cardNo, MemTable &out)
{
    m.members->member().LoadCardByCardNO(cardNo, out);
    if (out.isActive() && !out.isEmpty()) {
        // The card dialogs read the shared current card.
        m.members->member().LoadCardByCardNO(out.asString(QStringLiteral("CardNO")), m.members->member().dxMD_MemberCard2);
    }
}

void CashierServicesAdapter::LoadCardByID(int cardId, MemTable &out)
{
    m.members->member().LoadCardByID(cardId, out);
}

bool CashierServicesAdapter::CheckCardPassword(int cardId, const QString &password, const QString &where)
{
    return m.members->member().CheckCardPasswordOrCommon(cardId, password, where);
}

QString CashierServicesAdapter::MemberImageFile(const QString &imageName)
{
    return m.members->images().GetImageFile(imageName);
}

// ---- the member windows ------------------------------------------------------------------------

QString CashierServicesAdapter::PickMemberCard(QWidget *parent)
{
    ProgramModules *p = &m;
    CardListServices list;
    list.member = &p->members->member();
    list.controller = &p->members->controller();
    list.gifts = &p->members->gifts();
    list.user = p->sys.get();
    return Tvx_StrTools::GetParamValue(TfrmMemberCardList::SelectMemberCard(list, parent), QStringLiteral("CardNO"));
}

int CashierServicesAdapter::PickMemberID(QWidget *parent)
{
    return TfrmMemberList::SelectMemberID(*m.members->forms(), parent);
}

QString CashierServicesAdapter::ChooseMemberCard(int memberId, int &count, QWidget *parent)
{
    QString number;
    count = TfrmMemberCardSel::GetSingleCardNO(m.members->member(), memberId, number);
    if (count > 1) {
        int cardId = 0;
        number.clear();
        TfrmMemberCardSel::SelectMemberCard(m.members->member(), memberId, cardId, number, parent);
    }
    return number;
}

int CashierServicesAdapter::ExecuteNewCard(const QString &params, int cardTypeId, int saleType, QWidget *parent)
{
    return TfrmMemberCardInfo::ExecuteNew(*m.members->forms(), 0, 0, saleType, cardTypeId, false, params, parent);
}

void CashierServicesAdapter::ShowCardInfo(int cardId, int saleKind, QWidget *parent)
{
    TfrmMemberCardInfo::ExecuteNew(*m.members->forms(), cardId, 0, saleKind, 0, false, QString(), parent);
}

void CashierServicesAdapter::ShowCardAccountHistory(int cardId, QWidget *parent)
{
    m.cards->ShowCardAccountHistory(cardId, parent);
}

void CashierServicesAdapter::ShowMemberExtraRecords(int memberId, QWidget *parent)
{
    m.members->forms()->screens->ShowExtraRecords(memberId, parent);
}

void CashierServicesAdapter::ShowSaleLog(const QString &cardCode, const QString &buyerName, QWidget *parent)
{
    TfrmMemberCardSaleLog::Execute(*m.members->forms(), cardCode, buyerName, parent);
}

// ---- the remote call and QR codes ----------------------------------------------------------------

QDomDocument CashierServicesAdapter::RemoteCall(const QString &verb, const QString &params)
{
    return m.remote->CommonRemoteCall(verb, params);
}

void CashierServicesAdapter::RemoteCallAsync(const QString &verb, const QString &params)
{
    m.remote->CommonRemoteCall(verb, params, [](bool, const QString &, const QString &) {});
}

QString CashierServicesAdapter::ScanQRCode(QWidget *parent)
{
    return MediaModule::ScanQRCode(CashierQRCode::ScanCaption(), parent);
}

QString CashierServicesAdapter::QRCodeKey()
{
    return CashierQRCode::Key(m.sys->GetSecrets());
}

void CashierServicesAdapter::ReleaseQRReader()
{
    MediaModule::FreeQRCodeReader();
}

bool CashierServicesAdapter::ConfirmTicket(const QString &description, QWidget *parent)
{
    return Tfm_EMoneyTicketComfirm::Execute(description, parent);
}

// ---- fingerprints and items -------------------------------------------------------------------------

bool CashierServicesAdapter::EnrollEnabled()
{
    return m.sys->GetEnrollEnabled();
}

bool CashierServicesAdapter::CanUseEnroll()
{
    return m.sys->CanUseEnroll();
}

int CashierServicesAdapter::FingerprintMember(QWidget *parent)
{
    // The reader and its events are made after the cashier's services: they
    // are looked up when the button is pressed (the start-up check has made
    // sure both exist by then).
    return Tfm_EnrollSearch::SearchByFingerprint(*m.shellServices.fingerprint, *m.fingerprint->memberEnroll(), 3, parent);
}

int CashierServicesAdapter::PickItem(int kind, QWidget *parent)
{
    return m.items->PickItem(kind, parent);
}

bool CashierServicesAdapter::IsItemNotForSale(int itemId)
{
    return m.items && m.items->baseData().IsItemNotForSale(itemId);
}

// ---- the visual-card printer ------------------------------------------------------------------------
// The printer is made after the cashier's services: each command finds it
// when pressed; the start-up check refuses a run without one.

TDM_VisualCard &CashierServicesAdapter::visual()
{
    return m.devices->visualCard();
}

bool CashierServicesAdapter::Enabled()
{
    return m.devices && m.devices->visualCard().Device() != 0;
}

QString CashierServicesAdapter::ReadCardNO()
{
    return visual().ReadCardNO();
}

bool CashierServicesAdapter::CardIn()
{
    return visual().CardIn();
}

bool CashierServicesAdapter::CardOut()
{
    return visual().CardOut();
}

bool CashierServicesAdapter::Erase()
{
    return visual().EraseCard();
}

bool CashierServicesAdapter::CleanHead()
{
    return visual().CleanHead();
}

void CashierServicesAdapter::PrintBill(int billId, QWidget *parent)
{
    // Prints at once: the window itself asks after settling. The offer
    // passes over a printer that did not open; the cashier asked for a
    // print, so he is told.
    TDM_VisualCard &printer = visual();
    printer.CheckDeviceUsable();
    VisualCardSettlePrint::Offer(&printer, VisualCardSettlePrint::PrintAtOnce, billId, parent);
}

// ---- dispatch and the payment's dialogs -----------------------------------------------------------------

CashierServicesAdapter::Dispatch::Dispatch(ProgramModules &modules) : m(modules) {}

bool CashierServicesAdapter::Dispatch::Enabled()
{
    return m.arrange && m.arrange->GetDispatchEnabled();
}

bool CashierServicesAdapter::Dispatch::CompleteOnSettle()
{
    return m.arrange && m.arrange->GetCompleteOnSettle();
}

std::optional<QStringList> CashierServicesAdapter::CardSpecifyPay(int cardId, bool &usePurchasePrice, bool newStyle,
                                                                  int priceCate, const QStringList &lines,
                                                                  QWidget *parent)
{
    return Tfm_CardSpecifyPay::Execute(PayFormAdapter(m).CardSpecifyServices(), cardId, usePurchasePrice, newStyle,
                                       true, priceCate, lines, parent);
}

// ---- the receipt printer (made before the cashier's services) ----------------------------------------

int CashierServicesAdapter::AfterSettlePrintMode()
{
    return m.billPrint->AfterSettlePrintMode();
}

void CashierServicesAdapter::OpenCashDrawer()
{
    m.billPrint->OpenCashDrawer();
}

QString CashierServicesAdapter::SaleReceiptRefusal(int billId)
{
    return m.billPrint->SaleReceiptRefusal(billId);
}

void CashierServicesAdapter::PrintSaleReceipt(int billId)
{
    m.billPrint->PrintSaleReceipt(billId);
}

void CashierServicesAdapter::RenderSaleReceipt(int billId, QPagedPaintDevice &device)
{
    m.billPrint->RenderSaleReceipt(billId, device);
}

QString BillPrintHost::GetRunParam(const QString &name, const QString &defaultValue)
{
    return m.common->GetRunParam(name, defaultValue);
}

void BillPrintHost::SetRunParam(const QString &name, const QString &defaultValue, const QString &value)
{
    m.common->SetRunParam(name, defaultValue, value);
}

void BillPrintHost::Log(const QString &text)
{
    m.sys->WriteLog(text);
}

QString BillPrintHost::PayModeName(int payMode)
{
    return m.sys->GetPayModeName(payMode);
}

void ProgramModules::NoteWires(const SaleBillServices &cashier)
{
    for (const QString &service : cashier.Missing())
        m_creationWires.Need(QStringLiteral("收银"), service, false);
}

SaleBillServices MakeSaleBillServices(ProgramModules &modules)
{
    ProgramModules *p = &modules;
    if (!p->cashierServices)
        p->cashierServices = std::make_unique<CashierServicesAdapter>(modules);
    CashierServicesAdapter *a = p->cashierServices.get();
    if (!a->cardTypeDiscounts)
        a->cardTypeDiscounts = std::make_unique<UMemberCardTypeDiscountSet>(p->sys->ADOConnSQL());
    SaleBillServices s;
    s.sale = p->sale.get();
    s.dao = p->dao.get();
    s.stock = &p->stock->material();
    s.arrange = p->arrange.get();
    s.dispatch = &a->dispatch;
    s.cardTypeDiscounts = a->cardTypeDiscounts.get();
    s.accounts = p->accountMgr.get();
    s.settlement = p->settlement.get();
    s.system = a;
    s.shell = a;
    s.members = a;
    s.memberForms = a;
    s.remote = a;
    s.qrCode = a;
    s.fingerprint = a;
    s.items = a;
    s.visualCard = a;
    s.payForms = a;
    s.receipts = a;
    s.notices = p->saleNotices.get();
    return s;
}

} // namespace quellix
