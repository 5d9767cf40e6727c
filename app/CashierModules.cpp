/*
 * Serves the cashier's windows with everything they need from outside the sale code.
 * CashierServicesAdapter stands behind many small service interfaces and turns each request into a
 * call on the system, shell, member, card, payment, device or printing module. CashierDispatch and
 * BillPrintHost do the same for the dispatch switches and for the bill printer. CashierModules
 * builds the adapter and the dispatch object, gathers them with the sale modules into one set of
 * services, and registers the sale forms with the system window using that set.
 */
#include "CashierModules.h"
#include "MemberModules.h"
#include "CardModules.h"

#include "PaymentModules.h"
#include "ItemModules.h"
#include "FingerprintModules.h"
#include "SettlementModules.h"
#include "UserRights.h"
#include "cards/UMemberCardTypeDiscountSet.h"
#include "shell/ShellServices.h"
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
#include "devices/ui/VisualCardSettlePrint.h"
#include "items/TDM_BaseData.h"
#include "members/CardPasswordGuard.h"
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
#include "sale/ui/SaleForms.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmInputPSW.h"
#include "stock/TDM_Material.h"

namespace quellix {

namespace {

// Member settings the cashier reads by row.
int memberSetting(MemberModules &members, int row)
{
    // Yes-or-no settings are turned into 1 or 0, but row 624 returns a mode number as it is, so
    // its caller should not treat the result as a plain flag.
    switch (row) {
    case 603:
        return members.member().GetNeedCardPwdOfEnroll() ? 1 : 0;
    case 606:
        return members.member().GetNeedVerifyMemberCredit() ? 1 : 0;
    case 611:
        return members.member().GetNeedCardPwdOfAccount() ? 1 : 0;
    case 622:
        return members.controller().GetMemberCardAtTermCanUse() ? 1 : 0;
    case 624:
        return members.controller().GetSaleBillCheckCardPwdMode();
    // A row not listed here reads as 0, the same as a setting that is off. A new row the cashier
    // asks for has to be added above to have any effect.
    default:
        return 0;
    }
}

} // namespace

// ---- the system module ------------------------------------------------------------------

QString CashierServicesAdapter::RunParam(const QString &name, const QString &defaultValue)
{
    return m.sys.GetRunParameter(name, defaultValue);
}

QDateTime CashierServicesAdapter::Now()
{
    return m.sys.GetNow();
}

QDate CashierServicesAdapter::BusinessDate()
{
    return m.sys.GetBusinessDate();
}

int CashierServicesAdapter::ShopID()
{
    return m.sys.ShopID();
}

int CashierServicesAdapter::UserID()
{
    // The user's id is kept as text; one that is not a number becomes 0.
    return m.sys.User().ID().toInt();
}

QString CashierServicesAdapter::UserName()
{
    return m.sys.User().Name();
}

bool CashierServicesAdapter::SystemFlag(int row)
{
    return m.sys.SystemProfile().GetBool(row, false);
}

bool CashierServicesAdapter::HasRight(const QString &right)
{
    return UserHoldsRight(m.sys, m.sysUser, right);
}

void CashierServicesAdapter::Log(const QString &text)
{
    // The window stamps its trace itself, so it goes to the log file as it is.
    TLog::WriteLog(m.sys.GetLogFileName(), text);
}

void CashierServicesAdapter::SecurityLog(const QString &text)
{
    // Goes through the system module's own log with the argument 2, whereas Log above writes its
    // text straight to the log file.
    m.sys.WriteLog(text, 2);
}

// ---- the shell -------------------------------------------------------------------------------

bool CashierServicesAdapter::AdminCheck(const QString &right, QWidget *parent)
{
    // The lambda captures this pointer by value, so it depends on the system module's lifetime and
    // not on this local variable. The dialog gives the user's id as a number, which is turned back
    // into text for the password check.
    TDMSys *s = &m.sys;
    return TfrmInputPSW::Execute(
        m.shell, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
        11, QStringLiteral("管理员密码"), right, parent);
}

bool CashierServicesAdapter::AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check,
                                             QWidget *parent)
{
    // The check is copied into the lambda, so it does not depend on the caller's function object.
    // The id the dialog passes is ignored, because the check takes only the password; the caller
    // must have tied it to the right card beforehand.
    return TfrmInputPSW::Execute(
        m.shell, 3, memberId, [check](int, const QString &password) { return check(password); }, cardId,
        QStringLiteral("会员卡密码"), QString(), parent);
}

QString CashierServicesAdapter::RunFunction(int function)
{
    // RunFunction reports through this text, which stays empty if the function leaves no message.
    QString message;
    m.systemWin.RunFunction(function, message);
    return message;
}

void CashierServicesAdapter::WaitShow(const QString &text)
{
    // Nothing here closes the wait window again, so a caller has to pair each WaitShow with
    // WaitClose, also on the paths where its work fails.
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

// Does nothing, in keeping with HasHelp, which always answers false.
void CashierServicesAdapter::ShowHelp(QWidget *)
{
}

// ---- the member module ------------------------------------------------------------------------

int CashierServicesAdapter::MemberSetting(int row)
{
    return memberSetting(m.members, row);
}

// The member service answers card look-ups; while it cannot be reached the
// remote module asks the mirror instead.
void CashierServicesAdapter::LoadCardByCardNO(const QString &cardNo, MemTable &out)
{
    // The caller's table is filled first and decides what follows. When no card is found, this
    // method does not go on to load the shared current card, so callers must test their own table
    // before opening a card dialog.
    m.members.member().LoadCardByCardNO(cardNo, out);
    if (out.isActive() && !out.isEmpty()) {
        // The card dialogs read the shared current card.
        m.members.member().LoadCardByCardNO(out.asString(QStringLiteral("CardNO")), m.members.member().dxMD_MemberCard2);
    }
}

void CashierServicesAdapter::LoadCardByID(int cardId, MemTable &out)
{
    // Unlike the look-up by number, this does not go on to load the shared current card.
    m.members.member().LoadCardByID(cardId, out);
}

bool CashierServicesAdapter::CheckCardPassword(int cardId, const QString &password, const QString &where)
{
    return m.members.member().CheckCardPasswordOrCommon(cardId, password, where);
}

QString CashierServicesAdapter::CardPasswordRefusal(int cardId)
{
    return m.members.member().PasswordGuard().Refusal(cardId);
}

QString CashierServicesAdapter::MemberImageFile(const QString &imageName)
{
    return m.members.images().GetImageFile(imageName);
}

// ---- the member windows ------------------------------------------------------------------------

QString CashierServicesAdapter::PickMemberCard(QWidget *parent)
{
    const CardListServices list{.member = m.members.member(), .controller = m.members.controller(), .user = m.sys};
    // The picker answers with a parameter text, and only its CardNO value is passed on.
    // CardOperationScreens::PickCard returns the whole text instead.
    return Tvx_StrTools::GetParamValue(TfrmMemberCardList::SelectMemberCard(list, parent), QStringLiteral("CardNO"));
}

std::optional<CashierCustomer> CashierServicesAdapter::PickCustomer(QWidget *parent)
{
    const int id = TfrmMemberList::SelectMemberID(*m.members.forms(), parent);
    // An id of 0 or below means no member was chosen, which the caller sees as an empty optional.
    if (id <= 0)
        return std::nullopt;
    CashierCustomer customer;
    customer.id = id;
    // The customer as the list showed him.
    MemTable &list = m.members.member().dxMD_Member;
    // The locate call moves the shared member table to the chosen row, and the reads below take
    // their values from that row. If the table is closed or does not hold the id, the customer is
    // still returned, but with only the id set here and listed left as it was, so callers should
    // check listed before relying on the name or phone.
    if (list.isActive() && list.locate(QStringLiteral("ID"), id)) {
        customer.listed = true;
        customer.code = list.asString(QStringLiteral("Code"));
        customer.name = list.asString(QStringLiteral("Name"));
        customer.sex = list.asString(QStringLiteral("Sex"));
        customer.mobilePhone = list.asString(QStringLiteral("MobilePhone"));
        customer.tel = list.asString(QStringLiteral("Tel"));
    }
    return customer;
}

QString CashierServicesAdapter::ChooseMemberCard(int memberId, int &count, QWidget *parent)
{
    QString number;
    // The number is used directly when the member has a single card. With a count of 1 that number
    // is returned and no dialog opens; with a count of 3 the selection dialog decides.
    count = TfrmMemberCardSel::GetSingleCardNO(m.members.member(), memberId, number);
    if (count > 1) {
        int cardId = 0;
        // Cleared before the dialog opens, so a number left from the first look-up cannot pass for
        // a choice. The count is not changed, which lets the caller tell a member with several
        // cards and no choice made from a member with no card.
        number.clear();
        TfrmMemberCardSel::SelectMemberCard(m.members.member(), memberId, cardId, number, parent);
    }
    return number;
}

int CashierServicesAdapter::ExecuteNewCard(const QString &params, int cardTypeId, int saleType, QWidget *parent)
{
    // A card id of 0 makes the dialog start a new card of the given type. ShowCardInfo opens the
    // same dialog with a real card id and a type of 0.
    return TfrmMemberCardInfo::ExecuteNew(*m.members.forms(), 0, 0, saleType, cardTypeId, false, params, parent);
}

void CashierServicesAdapter::ShowCardInfo(int cardId, int saleKind, QWidget *parent)
{
    TfrmMemberCardInfo::ExecuteNew(*m.members.forms(), cardId, 0, saleKind, 0, false, QString(), parent);
}

void CashierServicesAdapter::ShowCardAccountHistory(int cardId, QWidget *parent)
{
    // Goes through the card modules, so the cashier and the card screens share one history window.
    m.cards.ShowCardAccountHistory(cardId, parent);
}

void CashierServicesAdapter::ShowMemberExtraRecords(int memberId, QWidget *parent)
{
    m.members.forms()->screens.ShowExtraRecords(memberId, parent);
}

void CashierServicesAdapter::ShowSaleLog(const QString &cardCode, const QString &buyerName, QWidget *parent)
{
    TfrmMemberCardSaleLog::Execute(*m.members.forms(), cardCode, buyerName, parent);
}

// ---- the remote call and QR codes ----------------------------------------------------------------

QDomDocument CashierServicesAdapter::RemoteCall(const QString &verb, const QString &params)
{
    return m.remote.CommonRemoteCall(verb, params);
}

void CashierServicesAdapter::RemoteCallAsync(const QString &verb, const QString &params)
{
    // The callback ignores all its arguments, so the caller learns neither the reply nor a
    // failure. Use RemoteCall where the answer matters.
    m.remote.CommonRemoteCall(verb, params, [](bool, const QString &, const QString &) {});
}

QString CashierServicesAdapter::ScanQRCode(QWidget *parent)
{
    return MediaModule::ScanQRCode(CashierQRCode::ScanCaption(), parent);
}

QString CashierServicesAdapter::QRCodeKey()
{
    // The key is worked out from the system module's secrets at each call and is not stored here.
    return CashierQRCode::Key(m.sys.GetSecrets());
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
    return m.sys.GetEnrollEnabled();
}

bool CashierServicesAdapter::CanUseEnroll()
{
    return m.sys.CanUseEnroll();
}

int CashierServicesAdapter::FingerprintMember(QWidget *parent)
{
    // The member enrolment is dereferenced at once, so it must exist by the time of this call.
    // Neither EnrollEnabled nor CanUseEnroll is asked here; that is left to the caller.
    return Tfm_EnrollSearch::SearchByFingerprint(m.fingerprint.enroll(), *m.fingerprint.memberEnroll(), 3, parent);
}

int CashierServicesAdapter::PickItem(int kind, QWidget *parent)
{
    return m.items.PickItem(kind, parent);
}

bool CashierServicesAdapter::IsItemNotForSale(int itemId)
{
    return m.items.baseData().IsItemNotForSale(itemId);
}

// ---- the visual-card printer ------------------------------------------------------------------------

bool CashierServicesAdapter::Enabled()
{
    // A device value of 0 stands for no printer; the value is read at each call, so the answer
    // follows the printer's present state.
    return m.visualCard.Device() != 0;
}

QString CashierServicesAdapter::ReadCardNO()
{
    return m.visualCard.ReadCardNO();
}

bool CashierServicesAdapter::CardIn()
{
    return m.visualCard.CardIn();
}

bool CashierServicesAdapter::CardOut()
{
    return m.visualCard.CardOut();
}

bool CashierServicesAdapter::Erase()
{
    return m.visualCard.EraseCard();
}

bool CashierServicesAdapter::CleanHead()
{
    return m.visualCard.CleanHead();
}

void CashierServicesAdapter::PrintBill(int billId, QWidget *parent)
{
    // Prints at once: the window itself asks after settling. The offer
    // passes over a printer that did not open; the cashier asked for a
    // print, so he is told.
    TDM_VisualCard &printer = m.visualCard;
    // Must stay ahead of the offer, since the offer on its own would say nothing about a printer
    // that did not open.
    printer.CheckDeviceUsable();
    VisualCardSettlePrint::Offer(&printer, VisualCardSettlePrint::PrintAtOnce, billId, parent);
}

// ---- dispatch and the payment's dialogs -----------------------------------------------------------------

bool CashierDispatch::Enabled()
{
    // Both dispatch switches are read from the arrange module at each call, so nothing has to be
    // refreshed here when they change.
    return m_arrange.GetDispatchEnabled();
}

bool CashierDispatch::CompleteOnSettle()
{
    return m_arrange.GetCompleteOnSettle();
}

std::optional<QStringList> CashierServicesAdapter::CardSpecifyPay(int cardId, bool &usePurchasePrice, bool newStyle,
                                                                  int priceCate, const QStringList &lines,
                                                                  QWidget *parent)
{
    // The purchase-price flag is passed on by reference, so the dialog can change the caller's
    // value. An empty optional and an empty list are different results, and callers should keep
    // them apart.
    return Tfm_CardSpecifyPay::Execute(m.payments.CardSpecifyServices(), cardId, usePurchasePrice, newStyle,
                                       true, priceCate, lines, parent);
}

// ---- the receipt printer ---------------------------------------------------------------------------

int CashierServicesAdapter::AfterSettlePrintMode()
{
    return m.billPrint.AfterSettlePrintMode();
}

void CashierServicesAdapter::OpenCashDrawer()
{
    m.billPrint.OpenCashDrawer();
}

QString CashierServicesAdapter::SaleReceiptRefusal(int billId)
{
    return m.billPrint.SaleReceiptRefusal(billId);
}

void CashierServicesAdapter::PrintSaleReceipt(int billId)
{
    // Does not ask SaleReceiptRefusal first; a caller that wants to show a reason for not printing
    // has to ask for it before this call.
    m.billPrint.PrintSaleReceipt(billId);
}

void CashierServicesAdapter::RenderSaleReceipt(int billId, QPagedPaintDevice &device)
{
    // The device belongs to the caller and has to stay alive while the receipt is drawn on it.
    m.billPrint.RenderSaleReceipt(billId, device);
}

QString BillPrintHost::GetRunParam(const QString &name, const QString &defaultValue)
{
    // The bill printer's parameters are read and written through the common module, so both
    // directions use the same store, while the adapter's RunParam asks the system module.
    return m_common.GetRunParam(name, defaultValue);
}

void BillPrintHost::SetRunParam(const QString &name, const QString &defaultValue, const QString &value)
{
    m_common.SetRunParam(name, defaultValue, value);
}

void BillPrintHost::Log(const QString &text)
{
    m_sys.WriteLog(text);
}

QString BillPrintHost::PayModeName(int payMode)
{
    return m_sys.GetPayModeName(payMode);
}

// The service set stores references or pointers to the adapter, the dispatch object and the
// discount set, so those three must be built before it. Members are initialised in the order the
// class declares them, not in the order written here, so moving a declaration can break this. The
// same links mean the object must stay in place while the services are in use.
CashierModules::CashierModules(const Neighbours &n)
    : m_adapter(n.window), m_dispatch(n.arrange),
      m_cardTypeDiscounts(std::make_unique<UMemberCardTypeDiscountSet>(n.window.sys.ADOConnSQL())),
      m_services{.sale = n.sale,
                 .dao = n.dao,
                 .stock = n.stock,
                 .settlement = n.settlements.settlement(),
                 .system = m_adapter,
                 .shell = m_adapter,
                 .members = m_adapter,
                 .memberForms = m_adapter,
                 .remote = m_adapter,
                 .qrCode = m_adapter,
                 .fingerprint = m_adapter,
                 .items = m_adapter,
                 .visualCard = m_adapter,
                 .payForms = m_adapter,
                 .receipts = m_adapter,
                 .arrange = &n.arrange,
                 .dispatch = &m_dispatch,
                 .cardTypeDiscounts = m_cardTypeDiscounts.get(),
                 .accounts = &n.accounts,
                 .notices = &n.settlements.notices()}
{
    // Runs in the constructor's body, when all members are built, so the forms are never
    // registered with a half-filled set of services.
    SaleForms::Register(n.window.systemWin, SaleServices{m_services});
}

// Defined here, where the discount set's full type is included, because its unique_ptr needs the
// complete type to delete it.
CashierModules::~CashierModules() = default;

} // namespace quellix
