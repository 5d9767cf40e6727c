#include "CashierModules.h"

#include "ProgramModules.h"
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
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "members/Tdm_ImageOperate.h"
#include "members/ui/MemberFormServices.h"
#include "members/ui/TfrmMemberCardInfo.h"
#include "members/ui/TfrmMemberCardSaleLog.h"
#include "members/ui/TfrmMemberList.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/ui/Tfm_EMoneyTicketComfirm.h"
#include "payment/wallet/ui/Tfm_QRCodeDistinguish.h"
#include "sale/CashierQRCode.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/Tdm_Arrange.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmInputPSW.h"

namespace quellix {

namespace {

// Member settings the cashier reads by row.
int memberSetting(ProgramModules &m, int row)
{
    switch (row) {
    case 603:
        return m.member->GetNeedCardPwdOfEnroll() ? 1 : 0;
    case 606:
        return m.member->GetNeedVerifyMemberCredit() ? 1 : 0;
    case 611:
        return m.member->GetNeedCardPwdOfAccount() ? 1 : 0;
    case 622:
        return m.memberController && m.memberController->GetMemberCardAtTermCanUse() ? 1 : 0;
    case 624:
        return m.memberController ? m.memberController->GetSaleBillCheckCardPwdMode() : 0;
    default:
        return 0;
    }
}

bool userHasRight(ProgramModules &m, const QString &right)
{
    return m.UserHasRight(right);
}

} // namespace

SaleBillServices MakeSaleBillServices(ProgramModules &modules)
{
    ProgramModules *p = &modules;
    SaleBillServices s;
    s.db = &p->sys->ADOConnSQL();
    s.sale = p->sale.get();
    s.dao = p->dao.get();
    s.stock = p->material.get();
    s.arrange = p->arrange.get();
    s.DispatchEnabled = [p] { return p->arrange && p->arrange->GetDispatchEnabled(); };
    s.CompleteDispatchOnSettle = [p] { return p->arrange && p->arrange->GetCompleteOnSettle(); };
    s.accounts = p->accountMgr.get();
    s.RunParam = [p](const QString &name, const QString &defaultValue) { return p->sys->GetRunParameter(name, defaultValue); };
    s.Now = [p] { return p->sys->GetNow(); };
    s.BusinessDate = [p] { return p->sys->GetBusinessDate(); };
    s.ShopID = [p] { return p->sys->ShopID(); };
    s.UserID = [p] { return p->sys->User().ID().toInt(); };
    s.UserName = [p] { return p->sys->User().Name(); };
    s.SystemFlag = [p](int row) { return p->sys->SystemProfile().GetBool(row, false); };
    s.MemberSetting = [p](int row) { return memberSetting(*p, row); };
    s.HasRight = [p](const QString &right) { return userHasRight(*p, right); };
    s.AdminCheck = [p](const QString &right, QWidget *parent) {
        return TfrmInputPSW::Execute(
            p->shellServices, 1, 0,
            [p](int id, const QString &password) { return p->sys->CheckUserPassword(QString::number(id), password); },
            11, QStringLiteral("管理员密码"), right, parent);
    };
    // The window stamps its trace itself, so it goes to the log file as it is.
    s.Log = [p](const QString &text) { TLog::WriteLog(p->sys->GetLogFileName(), text); };
    s.SecurityLog = [p](const QString &text) { p->sys->WriteLog(text, 2); };
    s.RunFunction = [p](int function) {
        QString message;
        p->systemWin->RunFunction(function, message);
        return message;
    };
    s.WaitShow = [](const QString &text) { TDMSysGui::ShowWaitFormText(text); };
    s.WaitClose = [] { TDMSysGui::CloseWaitForm(); };
    // The member service answers card look-ups; while it cannot be reached
    // the remote module asks the mirror instead.
    s.LoadCardByCardNO = [p](const QString &cardNo, MemTable &out) {
        p->member->LoadCardByCardNO(cardNo, out);
        if (out.isActive() && !out.isEmpty()) {
            // The card dialogs read the shared current card.
            p->member->LoadCardByCardNO(out.asString(QStringLiteral("CardNO")), p->member->dxMD_MemberCard2);
        }
    };
    s.LoadCardByID = [p](int cardId, MemTable &out) { p->member->LoadCardByID(cardId, out); };
    s.RemoteCall = [p](const QString &verb, const QString &params) { return p->remote->CommonRemoteCall(verb, params); };
    s.RemoteCallAsync = [p](const QString &verb, const QString &params) {
        p->remote->CommonRemoteCall(verb, params, [](bool, const QString &, const QString &) {});
    };
    s.ScanQRCode = [](QWidget *parent) { return Tfm_QRCodeDistinguish::Scan(CashierQRCode::ScanCaption(), parent); };
    s.ReleaseQRReader = [] { Tfm_QRCodeDistinguish::FreeQRCodeReader(); };
    s.QRCodeKey = [p] { return CashierQRCode::Key(p->sys->GetSecrets()); };
    s.ExecuteNewCard = [p](const QString &params, int cardTypeId, int saleType, QWidget *parent) {
        if (!p->memberForms)
            throw NotYetProvided();
        return TfrmMemberCardInfo::ExecuteNew(*p->memberForms, 0, 0, saleType, cardTypeId, false, params, parent);
    };
    s.ConfirmTicket = [](const QString &description, QWidget *parent) {
        return Tfm_EMoneyTicketComfirm::Execute(description, parent);
    };
    s.CheckCardPassword = [p](int cardId, const QString &password) { return p->member->CheckCardPassword(cardId, password); };
    s.CardPasswords = p->cardPasswordGuard.get();
    s.CommonPasswordHash = [p] { return p->common->GetRunParam(QStringLiteral("CardCommonPassword"), QString()).trimmed(); };
    s.AskCardPassword = [p](int memberId, int cardId, const std::function<bool(const QString &)> &check, QWidget *parent) {
        return TfrmInputPSW::Execute(
            p->shellServices, 3, memberId, [check](int, const QString &password) { return check(password); }, cardId,
            QStringLiteral("会员卡密码"), QString(), parent);
    };
    s.PickMemberCard = [p](QWidget *parent) {
        CardListServices list;
        list.member = p->member.get();
        list.controller = p->memberController.get();
        list.gifts = p->giftCatalogue.get();
        list.ShopID = [p] { return p->sys->ShopID(); };
        list.Purview = [p](int functionId) { return int(p->sys->GetPurview(functionId)); };
        return Tvx_StrTools::GetParamValue(TfrmMemberCardList::SelectMemberCard(list, parent), QStringLiteral("CardNO"));
    };
    // The reader and its events are made after the cashier's services: look
    // them up when the button is pressed.
    s.FingerprintMember = [p](QWidget *parent) {
        if (!p->shellServices.fingerprint || !p->memberEnroll)
            throw NotYetProvided();
        return Tfm_EnrollSearch::SearchByFingerprint(*p->shellServices.fingerprint, *p->memberEnroll, 3, parent);
    };
    s.EnrollEnabled = [p] { return p->sys->GetEnrollEnabled(); };
    s.CanUseEnroll = [p] { return p->sys->CanUseEnroll(); };
    s.ChooseMemberCard = [p](int memberId, int &count, QWidget *parent) {
        QString number;
        count = TfrmMemberCardSel::GetSingleCardNO(*p->member, memberId, number);
        if (count > 1) {
            int cardId = 0;
            number.clear();
            TfrmMemberCardSel::SelectMemberCard(*p->member, memberId, cardId, number, parent);
        }
        return number;
    };
    s.PickMemberID = [p](QWidget *parent) {
        if (!p->memberForms)
            throw NotYetProvided();
        return TfrmMemberList::SelectMemberID(*p->memberForms, parent);
    };
    s.PickItem = [p](int kind, QWidget *parent) {
        if (!p->pickItem)
            throw NotYetProvided();
        return p->pickItem(kind, parent);
    };
    s.IsItemNotForSale = [p](int itemId) { return p->baseData && p->baseData->IsItemNotForSale(itemId); };
    s.ShowCardInfo = [p](int cardId, int saleType, QWidget *parent) {
        if (!p->memberForms)
            throw NotYetProvided();
        TfrmMemberCardInfo::ExecuteNew(*p->memberForms, cardId, 0, saleType, 0, false, QString(), parent);
    };
    s.ShowCardAccountHistory = [p](int cardId, QWidget *parent) {
        if (!p->showCardAccountHistory)
            throw NotYetProvided();
        p->showCardAccountHistory(cardId, parent);
    };
    s.ShowMemberExtraRecords = [p](int memberId, QWidget *parent) {
        if (!p->memberForms || !p->memberForms->ShowExtraRecords)
            throw NotYetProvided();
        p->memberForms->ShowExtraRecords(memberId, parent);
    };
    s.ShowSaleLog = [p](const QString &cardNo, const QString &name, QWidget *parent) {
        if (!p->memberForms)
            throw NotYetProvided();
        TfrmMemberCardSaleLog::Execute(*p->memberForms, cardNo, name, parent);
    };
    s.MemberImageFile = [p](const QString &name) {
        if (!p->imageOperate)
            throw NotYetProvided();
        return p->imageOperate->GetImageFile(name);
    };
    s.CardSpecifyPay = [](int cardId, bool &usePurchasePrice, bool newStyle, int priceCate, const QStringList &lines,
                          QWidget *parent) {
        return Tfm_CardSpecifyPay::Execute(cardId, usePurchasePrice, newStyle, true, priceCate, lines, parent);
    };
    // The visual-card printer is made after the cashier's services: each
    // command finds it when pressed.
    const auto visual = [p]() -> TDM_VisualCard & {
        if (!p->visualCard)
            throw NotYetProvided();
        return *p->visualCard;
    };
    s.VisualCardEnabled = [p] { return p->visualCard && p->visualCard->Device() != 0; };
    s.VisualCardReadCardNO = [visual] { return visual().ReadCardNO(); };
    s.VisualCardIn = [visual] { return visual().CardIn(); };
    s.VisualCardOut = [visual] { return visual().CardOut(); };
    s.VisualCardErase = [visual] { return visual().EraseCard(); };
    s.VisualCardCleanHead = [visual] { return visual().CleanHead(); };
    // Prints at once: the window itself asks after settling; a printer
    // failure is told by the offer.
    s.PrintVisualCard = [visual](int billId, QWidget *parent) {
        // The offer passes over a printer that did not open; the cashier
        // asked for a print, so he is told.
        TDM_VisualCard &printer = visual();
        printer.CheckDeviceUsable();
        VisualCardSettlePrint::Offer(&printer, VisualCardSettlePrint::PrintAtOnce, billId, parent);
    };
    s.settlement = p->settlement.get();
    s.notices = p->saleNotices.get();
    return s;
}

} // namespace quellix
