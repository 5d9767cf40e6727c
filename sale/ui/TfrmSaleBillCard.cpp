// The cashier's card binding: a card reaches the bill by a typed or swiped
// number, the card list, the reader or the reload of a shown bill; its
// record is kept in the window and its identity written into the bill.
#include "sale/ui/TfrmSaleBill.h"

#include "sale/CashierQRCode.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "sale/SaleCashierRules.h"
#include "data_access/Tdm_DAO.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfm_ShowMemberImage.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>

namespace quellix {

// Takes the card off the payment frame, the bill and the header in turn, then lets the lines frame
// react through cardChanged. It leaves m_state alone, so a caller that changes a saved bill must
// mark it Edited first.
void TfrmSaleBill::ClearBoundCard()
{
    frm_BillMultiPay1->SelectPayMode(pmCash);
    frm_BillMultiPay1->LoadBill(0);
    m_bill->ClearCard();
    m_bindSource = 0;
    // With m_editable off, as after settling, the card fields written in the bill stay; only the
    // card held beside it is dropped.
    if (m_editable)
        m_bill->ClearCardFromHeader();
    m_header->ClearCard();
    if (hasBillRow())
        showHeader();
    cardChanged();
}

void TfrmSaleBill::cardChanged()
{
    // A bill that is merely shown, saved or idle, keeps its lines as they are when a card comes or
    // goes.
    if (hasBillRow() && billEditing())
        m_linesFrame->CardChanged();
}

// Hands the look-up to the flow together with the window's own binding state, then refreshes the
// header, lines and payment. On false nothing on screen has been refreshed here, and cancelled
// tells a look-up broken off by the cashier from a card not found.
bool TfrmSaleBill::LoadMemberCard(const QString &cardNo, bool reload, bool &cancelled, bool allowMobile,
                                  bool showPicture, bool childCardLookUp, bool password)
{
    SaleBillFlow::CardLookUp how;
    how.reload = reload;
    how.allowMobile = allowMobile;
    how.showPicture = showPicture;
    how.childCards = childCardLookUp;
    how.password = password;
    how.pending = billEditing();
    how.bindSource = m_bindSource;
    how.boundByFingerprint = m_boundByFingerprint;
    const SaleBillFlow::CardLoaded card = m_flow->LoadCard(cardNo, how);
    cancelled = card.cancelled;
    if (!card.loaded)
        return false;
    m_header->ShowLoadedCard(card.wroteHeader, card.gainMoneyRote);
    if (hasBillRow())
        showHeader();
    cardChanged();
    // Comes after cardChanged, so that the payment frame gets its totals once the lines have
    // reacted to the card.
    PushTotalsToPay();
    return true;
}

// Replaces the bound card by the one with this number. It returns true only if the card was loaded
// and neither the term check nor the bill's refusal stopped it.
bool TfrmSaleBill::BindCardByNumber(const QString &cardNo, bool childCardLookUp)
{
    const QString number = cardNo.trimmed();
    if (number.isEmpty() || billSettled() || billVoided()) {
        m_header->DBEh_MemberCardNO->clear();
        return false;
    }
    // Must come before ClearBoundCard, because cardChanged passes the change to the lines only
    // while the bill is opened or edited.
    if (m_state == Saved)
        m_state = Edited;
    // ClearBoundCard sets the source to 0, so it is remembered here. Only 5 and 6 are carried
    // over: a fingerprint binding's 5 stays 5, while a 3 would become 0.
    const int source = m_bindSource;
    ClearBoundCard();
    m_bindSource = source == 5 || source == 6 ? source : 0;
    m_header->ShowBuyerType(3);
    bool bound = false;
    bool cancelled = false;
    try {
        bound = LoadMemberCard(number, false, cancelled, true, true, childCardLookUp, true);
        if (bound)
            m_flow->CheckCardTerm();
    } catch (const Exception &e) {
        // The term check can throw when the card is already loaded, so the card has to be taken
        // off again.
        ClearBoundCard();
        m_header->DBEh_MemberCardNO->clear();
        showError(e.message());
        return false;
    }
    if (bound) {
        if (unsavedChanges()) {
            // Tests whether the card has a bill discount, not its size; without one the lines keep
            // the guest discount they have.
            if (const std::optional<double> discount = m_bill->CardBillDiscount())
                m_linesFrame->SetGuestDiscount(*discount);
        }
        // The refusal is asked only now because it needs the card on the bill; a refused card is
        // removed and the binding counts as failed.
        if (const QString refusal = m_bill->CardRefusal(); !refusal.isEmpty()) {
            ClearBoundCard();
            m_header->DBEh_MemberCardNO->clear();
            showError(refusal);
            return false;
        }
    } else if (!cancelled) {
        // Told only when the look-up found nothing; a cashier who cancelled gets no message.
        MessageService::information(QStringLiteral("没有找到会员卡(%1)的相关信息.").arg(number),
                                    MessageService::hintCaption(), this);
        m_header->DBEh_MemberCardNO->setFocus();
    }
    m_header->DBEh_MemberCardNO->clear();
    return bound;
}

bool TfrmSaleBill::CheckCardPassword(bool stamp, int cardId)
{
    return m_flow->CheckCardPassword(stamp, cardId, m_boundByFingerprint);
}

void TfrmSaleBill::CardSwiped(const QString &cardNo)
{
    // A swipe while another window is active, such as a dialog opened over this one, is ignored.
    if (!isActiveWindow() || cardNo.trimmed().isEmpty())
        return;
    // Hand tags are tried first, so a tag's number is not looked up as a member card.
    if (handTagRead(cardNo, false))
        return;
    m_header->DBEh_MemberCardNO->setText(cardNo);
    m_header->DBEh_MemberCardNO->setFocus();
    BindCardByNumber(cardNo, childCardLookUp());
}

// True means the number was a hand tag and is dealt with, even if the cashier stayed on the
// present bill or nothing was written. Callers then must not treat it as a card number.
bool TfrmSaleBill::handTagRead(const QString &number, bool onlyPending)
{
    const std::optional<SaleBill::HandTag> tag = m_bill->FindHandTag(number);
    if (!tag)
        return false;
    // With bill 60 shown, a tag whose open bill is 57 leads to bill 57; a tag of bill 60 itself,
    // or one with no open bill, goes on to the code below.
    if (tag->openBillId > 0 && tag->openBillId != m_billId) {
        // The guest's own open bill is shown instead.
        if (ConfirmLeaveBill())
            LoadBillByID(tag->openBillId);
        return true;
    }
    // A tag code already on the bill is not overwritten. With onlyPending false, a saved bill may
    // take the tag too.
    if (hasBillRow() && (billEditing() || !onlyPending) && billValue(QStringLiteral("vhrRotateCardsCode")).toString().isEmpty()) {
        setBillValue(QStringLiteral("vhrRotateCardsCode"), tag->code);
        showHeader();
    }
    return true;
}

bool TfrmSaleBill::refuseWithoutCard()
{
    // Both the loaded card and the card number in the bill are needed, since the commands use one
    // or the other.
    if (m_bill->Card().cardId > 0 && !billValue(QStringLiteral("vhrBuyerCardCode")).toString().isEmpty())
        return false;
    showError(QStringLiteral("没有找到会员卡信息,请刷卡或输入卡号."));
    return true;
}

void TfrmSaleBill::mnuCardInfoClick()
{
    if (refuseWithoutCard())
        return;
    guarded([&] {
        m_s.memberForms.ShowCardInfo(m_bill->Card().cardId, m_bill->Card().saleKind, this);
        bool cancelled = false;
        // Reads the card again after its form closes, without picture, child card choice or
        // password, so the header shows its present data.
        LoadMemberCard(billValue(QStringLiteral("vhrBuyerCardCode")).toString(), true, cancelled, true, false, false, false);
    });
}

void TfrmSaleBill::mnuCardAccountClick()
{
    if (refuseWithoutCard())
        return;
    guarded([&] {
        m_s.memberForms.ShowCardAccountHistory(m_bill->Card().cardId, this);
    });
}

void TfrmSaleBill::mnuMemberExtraClick()
{
    if (m_bill->Card().memberId <= 0) {
        showError(QStringLiteral("当前账单没有绑定会员"));
        return;
    }
    guarded([&] {
        m_s.memberForms.ShowMemberExtraRecords(m_bill->Card().memberId, this);
    });
}

void TfrmSaleBill::mnuSaleLogClick()
{
    guarded([&] {
        // A walk-in name is no use as a search term: any name containing 散客 is passed on as empty,
        // leaving just the card number.
        QString name = billValue(QStringLiteral("vhrBuyerName")).toString();
        if (name.contains(QStringLiteral("散客")))
            name.clear();
        m_s.memberForms.ShowSaleLog(billValue(QStringLiteral("vhrBuyerCardCode")).toString(), name, this);
    });
}

// The window's binding and prompts for one scanned code.
class TfrmSaleBill::QRScan final : public ICashierScan
{
public:
    // Keeps only a reference to the window, so it must not outlive it; Btn_QRCodeClick creates it
    // on the stack for one scan.
    explicit QRScan(TfrmSaleBill &window) : w(window) {}

    // As with a typed number, a saved bill turns Edited before the card is cleared. Buyer type 3
    // goes into both the header and the bill row.
    void ClearBoundCard() override
    {
        if (w.m_state == Saved)
            w.m_state = Edited;
        w.ClearBoundCard();
        w.m_header->ShowBuyerType(3);
        w.setBillValue(QStringLiteral("intBuyerType"), 3);
    }
    // Unlike a typed or swiped number, a scanned one is loaded without asking for the card
    // password.
    bool LoadMemberCard(const QString &lookUp, bool allowMobile, bool childCardLookUp) override
    {
        bool cancelled = false;
        return w.LoadMemberCard(lookUp, false, cancelled, allowMobile, true, childCardLookUp, false);
    }
    void CheckCardTerm() override { w.m_flow->CheckCardTerm(); }
    // Has to follow ClearBoundCard, which resets the source to 0. The source is kept in the window
    // for saving and the password question, and in the bill row.
    void MarkQRBinding() override
    {
        w.m_bindSource = CashierQRCode::QRBindingSource;
        w.setBillValue(QStringLiteral("intCardBandCate"), w.m_bindSource);
    }
    int ExecuteNewCard(const QString &params, int cardTypeId, int saleType) override
    {
        return w.m_s.memberForms.ExecuteNewCard(params, cardTypeId, saleType, &w);
    }
    bool Confirm(const QString &question) override
    {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, &w)
               == MessageService::Answer::Yes;
    }
    bool ConfirmTicket(const QString &description) override { return w.m_s.qrCode.ConfirmTicket(description, &w); }
    void Inform(const QString &text) override { MessageService::information(text, MessageService::hintCaption(), &w); }
    void ShowError(const QString &text) override { w.showError(text); }

private:
    TfrmSaleBill &w;
};

void TfrmSaleBill::Btn_QRCodeClick()
{
    if (!m_editable || !hasBillRow())
        return;
    guarded([&] {
        const QString text = m_s.qrCode.ScanQRCode(this);
        if (text.trimmed().isEmpty())
            return;
        CashierQRCode::Settings settings;
        settings.shopId = m_s.system.ShopID();
        settings.canUseOtherShopTicket = runFlag(QStringLiteral("CanUseDisLocalShopETicket"), false);
        settings.childCardLookup = childCardLookUp();
        settings.tempCardDefaultCardType = runParam(QStringLiteral("TempCardDefaultCardType"), QStringLiteral("0;1"));
        QRScan scan(*this);
        // Handle works through the scan object's calls back into this window; an exception on the
        // way is shown by guarded.
        CashierQRCode::Handle(text, m_s.qrCode.QRCodeKey(), settings, scan, m_s.remote);
    });
}


void TfrmSaleBill::btnMemberEnrollClick()
{
    if (billVoided() || billSettled()) {
        showError(billVoided() ? QStringLiteral("单据已作废") : QStringLiteral("单据已结算"));
        return;
    }
    guarded([&] {
        const int member = m_s.fingerprint.FingerprintMember(this);
        if (member <= 0)
            return;
        int cards = 0;
        const QString number = m_s.memberForms.ChooseMemberCard(member, cards, this);
        // The count separates two cases: 0 cards gives a message, while 2 cards and an empty
        // number means none was chosen and ends quietly.
        if (cards == 0) {
            showError(QStringLiteral("没有找到该顾客所属的会员卡"));
            return;
        }
        if (number.isEmpty())
            return;
        // Set before binding, since BindCardByNumber carries a 5 across its clearing and the
        // look-up receives it. The fingerprint mark and the bill's field follow only once the card
        // is bound.
        m_bindSource = 5;
        if (BindCardByNumber(number, false)) {
            m_boundByFingerprint = true;
            setBillValue(QStringLiteral("intCardBandCate"), m_bindSource);
        }
    });
}

void TfrmSaleBill::showMemberImage(const QString &imageName)
{
    guarded([&] {
        // The image form gets a callback that turns an image name into a file through the members
        // service.
        Tfm_ShowMemberImage::ShowImage(
            imageName, [this](const QString &name) { return m_s.members.MemberImageFile(name); }, this);
    });
}

} // namespace quellix
