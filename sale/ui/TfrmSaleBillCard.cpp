// The cashier's card binding: a card reaches the bill by a typed or swiped
// number, the card list, the reader or the reload of a shown bill; its
// record is kept in the window and its identity written into the bill.
#include "sale/ui/TfrmSaleBill.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "sale/CashierQRCode.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/UPublicKW.h"
#include "sale/SaleCashierRules.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "payment/ui/Tfm_RefreshHandCard.h"
#include "payment/ui/Tfm_SelectChildCardOfMasterCard.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfm_ShowMemberImage.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace quellix {

namespace {

// Member settings the binding reads.
constexpr int kCheckCardPwdMode = 624;
constexpr int kExpiredCardCanUse = 622;
constexpr int kEnrollNeedsCardPwd = 603;
constexpr int kAccountNeedsCardPwd = 611;

QString saleKindText(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("金额");
    case 2:
        return QStringLiteral("次卡");
    case 3:
        return QStringLiteral("套餐卡");
    default:
        return QString();
    }
}

} // namespace

void TfrmSaleBill::ClearBoundCard()
{
    frm_BillMultiPay1->SelectPayMode(pmCash);
    frm_BillMultiPay1->LoadBill(0);
    m_bill->ClearCard();
    m_bindSource = 0;
    if (hasBillRow() && m_editable && !billSettled()) {
        setBillValue(QStringLiteral("vhrBuyerCode"), QString());
        setBillValue(QStringLiteral("vhrBuyerName"), QString());
        setBillValue(QStringLiteral("vhrBuyerCardCode"), QString());
        setBillValue(QStringLiteral("decReceiveMoney"), QVariant());
        // The credit balance is the bound member's: a walk-in bill has none.
        setBillValue(QStringLiteral("decBalanceCredit"), QVariant());
        setBillValue(QStringLiteral("vhrBuyerTel"), QString());
        setBillValue(QStringLiteral("decGainMoneyRote"), 1.0);
    }
    lblCardShop->clear();
    chkOtherShop->setChecked(false);
    m_filling = true;
    cxDBCE_GainMoneyRote->setValue(1);
    m_filling = false;
    showCardFields();
    if (hasBillRow())
        showHeader();
    cardChanged();
}

void TfrmSaleBill::cardChanged()
{
    if (hasBillRow() && billEditing())
        m_linesFrame->CardChanged();
}

void TfrmSaleBill::showCardFields()
{
    const bool bound = hasCardRow();
    for (const auto &f : m_cardFields) {
        QString text;
        if (f.first == QLatin1String("decBalanceCredit")) {
            const QVariant credit = billValue(f.first);
            text = credit.isValid() ? QString::number(credit.toDouble(), 'f', 2) : QString();
        } else if (bound) {
            const QString &field = f.first;
            if (!m_bill->CardRow().hasField(field)) {
                f.second->clear();
                continue;
            }
            const QVariant v = m_bill->CardRow().value(field);
            if (field == QLatin1String("SaleType"))
                text = saleKindText(v.toInt());
            else if (field == QLatin1String("JFRate"))
                text = v.isValid() ? QLocale(QLocale::Chinese).toString(v.toDouble(), 'f', 2) + QLatin1Char('%') : QString();
            else if (v.typeId() == QMetaType::Double)
                text = QString::number(v.toDouble(), 'f', 2);
            else
                text = v.toString();
        }
        f.second->setText(text);
    }
    const bool package = bound && m_bill->Card().saleKind == 3;
    lblPresentMoneyCaption->setVisible(package);
    lblPresentMoney->setVisible(package);
    if (package && m_bill->CardRow().hasField(QStringLiteral("decPresentMoneyBalance")))
        lblPresentMoney->setText(QString::number(m_bill->CardRow().asFloat(QStringLiteral("decPresentMoneyBalance")), 'f', 2));
}

void TfrmSaleBill::writeCardToBill()
{
    lblCardShop->setText(m_bill->CardRow().asString(QStringLiteral("ShopName")));
    chkOtherShop->setChecked(m_bill->WriteCardToHeader(m_bindSource));
}

bool TfrmSaleBill::lookUpChildCards(const QString &cardNo, bool &cancelled, bool &plain, QString &number)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardNo"), cardNo);
    const auto flag = [this](const QString &name, bool defaultValue) {
        return runFlag(name, defaultValue) ? QStringLiteral("1") : QStringLiteral("0");
    };
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MasterCardResultChildCardSet"),
                                flag(QStringLiteral("SwingMCardCanSelectChildCard"), false));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ChildCardSetContainMasterCard"),
                                flag(QStringLiteral("SwingMCardSelectChildCardHasMC"), true));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CanFindCardNoByMobile"),
                                flag(QStringLiteral("CanFindCardNoByMobile"), false));
    const QDomDocument doc = m_s.remote->RemoteCall(QStringLiteral("card_getmembercardbycardno"), params);
    const QDomElement root = doc.documentElement();
    const QDomElement children = root.firstChildElement(QStringLiteral("ChildCardSet"));
    const QDomElement rows = root.firstChildElement(QStringLiteral("Rows"));
    if (!children.isNull()) {
        QString chosen;
        if (Tfm_SelectChildCardOfMasterCard::Execute(children, chosen, this) <= 0) {
            cancelled = true;
            return false;
        }
        if (chosen != cardNo) {
            plain = true;
            number = chosen;
            return false;
        }
    }
    if (rows.isNull())
        return false;
    const QDomElement set = rows.firstChildElement(QStringLiteral("RecordSet"));
    if (set.isNull())
        return false;
    SaleBill::DefineCardFields(m_bill->CardRow());
    m_bill->CardRow().open();
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, m_bill->CardRow(), {}, QString(), true);
    m_bill->CardRow().first();
    return true;
}

bool TfrmSaleBill::LoadMemberCard(const QString &cardNo, bool reload, bool &cancelled, bool allowMobile,
                                  bool showPicture, bool childCardLookUp, bool password)
{
    cancelled = false;
    if (password && !reload)
        m_sale.ClearCardPwdCheck();
    QString number = cardNo.trimmed();
    if (systemFlag(914))
        number = UPublicKW::FullWidthToHalfWidth(number);
    if (number.isEmpty()) {
        m_bill->CardRow().close();
        return false;
    }
    bool plain = !childCardLookUp;
    bool loaded = false;
    if (!plain)
        loaded = lookUpChildCards(number, cancelled, plain, number);
    if (cancelled)
        return false;
    if (plain) {
        const bool byMobile = allowMobile && runFlag(QStringLiteral("CanFindCardNoByMobile"), false);
        m_s.members->LoadCardByCardNO(byMobile ? QStringLiteral("#(CanFBMP)#") + number : number, m_bill->CardRow());
        loaded = hasCardRow();
    }
    if (!loaded)
        return false;
    m_bill->CardRow().first();
    if (m_bill->CardRow().asInteger(QStringLiteral("Status")) != 0) {
        const QString reason = m_bill->CardRow().asString(QStringLiteral("StatusReason"));
        m_bill->CardRow().close();
        MessageService::information(QStringLiteral("该会员已经：") + reason, MessageService::hintCaption(), this);
        return false;
    }
    const MemTable &c = m_bill->CardRow();
    m_bill->TakeCardFromRow();
    const bool pending = billEditing();
    if (password && !reload && memberSetting(kCheckCardPwdMode) == 2 && !CheckCardPassword(true, m_bill->Card().cardId))
        MessageService::information(QStringLiteral("会员卡密码验证失败，结算时将会再次要求验证密码"),
                                    MessageService::hintCaption(), this);
    if (pending && c.asFloat(QStringLiteral("MoneySurplus")) < 0)
        MessageService::information(Format(QStringLiteral("该会员卡的顾客有挂账,挂账余额是%m元"),
                                           {c.asFloat(QStringLiteral("MoneySurplus"))}),
                                    MessageService::hintCaption(), this);
    if (pending && hasBillRow())
        writeCardToBill();
    else if (!lblCardShop->text().isEmpty() || m_bill->CardRow().hasField(QStringLiteral("ShopName")))
        lblCardShop->setText(c.asString(QStringLiteral("ShopName")));
    const QString image = c.hasField(QStringLiteral("MainImage")) ? c.asString(QStringLiteral("MainImage")) : QString();
    if (showPicture && runFlag(QStringLiteral("SwingCardShowMemberImage"), false) && !image.isEmpty())
        showMemberImage(image);
    const double rote = c.hasField(QStringLiteral("GainMoneyRote")) ? c.asFloat(QStringLiteral("GainMoneyRote")) : 0;
    if (rote > 0) {
        cxDBCE_GainMoneyRote->setValue(rote);
        if (pending && hasBillRow())
            setBillValue(QStringLiteral("decGainMoneyRote"), rote);
    }
    if (m_bill->Card().saleKind == 3 && m_s.accounts)
        m_s.accounts->BindCard(m_bill->Card().cardId);
    showCardFields();
    if (hasBillRow())
        showHeader();
    cardChanged();
    PushTotalsToPay();
    return true;
}

void TfrmSaleBill::checkCardExpiry()
{
    if (!m_bill->CardRow().hasField(QStringLiteral("LiftTerminateTime")) || m_bill->CardRow().isNull(QStringLiteral("LiftTerminateTime")))
        return;
    const QDateTime end = m_bill->CardRow().value(QStringLiteral("LiftTerminateTime")).toDateTime();
    if (!end.isValid() || now() < end)
        return;
    if (memberSetting(kExpiredCardCanUse) != 0) {
        MessageService::information(QStringLiteral("当前会员卡已经到期."), MessageService::hintCaption(), this);
        return;
    }
    throw Exception(QStringLiteral("当前会员卡已过期，不能再继续使用"));
}

bool TfrmSaleBill::BindCardByNumber(const QString &cardNo, bool childCardLookUp)
{
    const QString number = cardNo.trimmed();
    if (number.isEmpty() || billSettled() || billVoided()) {
        DBEh_MemberCardNO->clear();
        return false;
    }
    if (m_state == Saved)
        m_state = Edited;
    const int source = m_bindSource;
    ClearBoundCard();
    m_bindSource = source == 5 || source == 6 ? source : 0;
    m_filling = true;
    DBCBXEh_BuyerType->setCurrentIndex(2);
    m_filling = false;
    bool bound = false;
    bool cancelled = false;
    try {
        bound = LoadMemberCard(number, false, cancelled, true, true, childCardLookUp, true);
        if (bound)
            checkCardExpiry();
    } catch (const Exception &e) {
        ClearBoundCard();
        DBEh_MemberCardNO->clear();
        showError(e.message());
        return false;
    }
    if (bound) {
        if (unsavedChanges()) {
            if (const std::optional<double> discount = m_bill->CardBillDiscount())
                m_linesFrame->SetGuestDiscount(*discount);
        }
        if (const QString refusal = m_bill->CardRefusal(); !refusal.isEmpty()) {
            ClearBoundCard();
            DBEh_MemberCardNO->clear();
            showError(refusal);
            return false;
        }
    } else if (!cancelled) {
        MessageService::information(QStringLiteral("没有找到会员卡(%1)的相关信息.").arg(number),
                                    MessageService::hintCaption(), this);
        DBEh_MemberCardNO->setFocus();
    }
    DBEh_MemberCardNO->clear();
    return bound;
}

bool TfrmSaleBill::CheckCardPassword(bool stamp, int cardId)
{
    if (m_sale.IsCardPwdChecked(cardId))
        return true;
    const bool enrollSkips = m_boundByFingerprint && memberSetting(kEnrollNeedsCardPwd) == 0;
    if (enrollSkips || memberSetting(kAccountNeedsCardPwd) == 0)
        return true;
    ICashierShell &shell = *m_s.shell;
    const bool accepted = shell.AskCardPassword(
        m_bill->Card().memberId, cardId, [this, cardId](const QString &password) { return m_bill->CheckCardPassword(cardId, password); },
        this);
    if (!accepted)
        return false;
    if (stamp)
        m_sale.StampCardPwdCheck(cardId);
    return true;
}

void TfrmSaleBill::CardSwiped(const QString &cardNo)
{
    if (!isActiveWindow() || cardNo.trimmed().isEmpty())
        return;
    if (handTagRead(cardNo, false))
        return;
    DBEh_MemberCardNO->setText(cardNo);
    DBEh_MemberCardNO->setFocus();
    BindCardByNumber(cardNo, childCardLookUp());
}

bool TfrmSaleBill::handTagRead(const QString &number, bool onlyPending)
{
    QString tagCode;
    if (!m_s.dao || m_s.dao->FindRotateCard(number, tagCode) <= 0)
        return false;
    const int openBill = m_s.dao->FindOpenBillByRotateCard(tagCode);
    if (openBill > 0 && openBill != m_billId) {
        // The guest's own open bill is shown instead.
        if (ConfirmLeaveBill())
            LoadBillByID(openBill);
        return true;
    }
    const bool pending = billEditing();
    if (hasBillRow() && (pending || !onlyPending) && billValue(QStringLiteral("vhrRotateCardsCode")).toString().isEmpty()) {
        setBillValue(QStringLiteral("vhrRotateCardsCode"), tagCode);
        showHeader();
    }
    return true;
}

void TfrmSaleBill::Btn_IDCardClick()
{
    guarded([&] {
        QString number;
        Tfm_RefreshHandCard::Execute(false, number, this);
        if (!number.trimmed().isEmpty())
            handTagRead(number.trimmed(), true);
    });
}

void TfrmSaleBill::mnuSelectMemberClick()
{
    DBEh_MemberCardNO->setFocus();
    if (m_sale.GetFlag(SaleSettings::IsOnlySwipeCardOfSale)) {
        showError(QStringLiteral("不能选择会员,只能刷卡消费!"));
        return;
    }
    if (billVoided() || billSettled()) {
        showError(billVoided() ? QStringLiteral("单据已作废!") : QStringLiteral("单据已结算!"));
        return;
    }
    guarded([&] {
        const QString number = m_s.memberForms->PickMemberCard(this);
        if (number.isEmpty())
            return;
        DBEh_MemberCardNO->setText(number);
        BindCardByNumber(number, childCardLookUp());
    });
}

void TfrmSaleBill::mnuVisualCardReadClick()
{
    guarded([&] {
        const QString number = m_s.visualCard->ReadCardNO();
        if (number.isEmpty())
            return;
        DBEh_MemberCardNO->setText(number);
        BindCardByNumber(number, childCardLookUp());
    });
}

void TfrmSaleBill::visualCardCommand(bool (ICashierVisualCard::*command)())
{
    guarded([&] {
        if (!(m_s.visualCard->*command)())
            showError(QStringLiteral("操作失败"));
    });
}

bool TfrmSaleBill::refuseWithoutCard()
{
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
        m_s.memberForms->ShowCardInfo(m_bill->Card().cardId, m_bill->Card().saleKind, this);
        bool cancelled = false;
        LoadMemberCard(billValue(QStringLiteral("vhrBuyerCardCode")).toString(), true, cancelled, true, false, false, false);
    });
}

void TfrmSaleBill::mnuCardAccountClick()
{
    if (refuseWithoutCard())
        return;
    guarded([&] {
        m_s.memberForms->ShowCardAccountHistory(m_bill->Card().cardId, this);
    });
}

void TfrmSaleBill::mnuMemberExtraClick()
{
    if (m_bill->Card().memberId <= 0) {
        showError(QStringLiteral("当前账单没有绑定会员"));
        return;
    }
    guarded([&] {
        m_s.memberForms->ShowMemberExtraRecords(m_bill->Card().memberId, this);
    });
}

void TfrmSaleBill::mnuSaleLogClick()
{
    guarded([&] {
        QString name = billValue(QStringLiteral("vhrBuyerName")).toString();
        if (name.contains(QStringLiteral("散客")))
            name.clear();
        m_s.memberForms->ShowSaleLog(billValue(QStringLiteral("vhrBuyerCardCode")).toString(), name, this);
    });
}

// The window's binding and prompts for one scanned code.
class TfrmSaleBill::QRScan final : public ICashierScan
{
public:
    explicit QRScan(TfrmSaleBill &window) : w(window) {}

    void ClearBoundCard() override
    {
        if (w.m_state == Saved)
            w.m_state = Edited;
        w.ClearBoundCard();
        w.m_filling = true;
        w.DBCBXEh_BuyerType->setCurrentIndex(2);
        w.m_filling = false;
        w.setBillValue(QStringLiteral("intBuyerType"), 3);
    }
    bool LoadMemberCard(const QString &lookUp, bool allowMobile, bool childCardLookUp) override
    {
        bool cancelled = false;
        return w.LoadMemberCard(lookUp, false, cancelled, allowMobile, true, childCardLookUp, false);
    }
    void CheckCardTerm() override { w.checkCardExpiry(); }
    void MarkQRBinding() override
    {
        w.m_bindSource = CashierQRCode::QRBindingSource;
        w.setBillValue(QStringLiteral("intCardBandCate"), w.m_bindSource);
    }
    int ExecuteNewCard(const QString &params, int cardTypeId, int saleType) override
    {
        return w.m_s.memberForms->ExecuteNewCard(params, cardTypeId, saleType, &w);
    }
    bool Confirm(const QString &question) override
    {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, &w)
               == MessageService::Answer::Yes;
    }
    bool ConfirmTicket(const QString &description) override { return w.m_s.qrCode->ConfirmTicket(description, &w); }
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
        const QString text = m_s.qrCode->ScanQRCode(this);
        if (text.trimmed().isEmpty())
            return;
        CashierQRCode::Settings settings;
        settings.shopId = m_s.system->ShopID();
        settings.canUseOtherShopTicket = runFlag(QStringLiteral("CanUseDisLocalShopETicket"), false);
        settings.childCardLookup = childCardLookUp();
        settings.tempCardDefaultCardType = runParam(QStringLiteral("TempCardDefaultCardType"), QStringLiteral("0;1"));
        QRScan scan(*this);
        CashierQRCode::Handle(text, m_s.qrCode->QRCodeKey(), settings, scan, *m_s.remote);
    });
}


void TfrmSaleBill::btnMemberEnrollClick()
{
    if (billVoided() || billSettled()) {
        showError(billVoided() ? QStringLiteral("单据已作废") : QStringLiteral("单据已结算"));
        return;
    }
    guarded([&] {
        const int member = m_s.fingerprint->FingerprintMember(this);
        if (member <= 0)
            return;
        int cards = 0;
        const QString number = m_s.memberForms->ChooseMemberCard(member, cards, this);
        if (cards == 0) {
            showError(QStringLiteral("没有找到该顾客所属的会员卡"));
            return;
        }
        if (number.isEmpty())
            return;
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
        Tfm_ShowMemberImage::ShowImage(
            imageName, [this](const QString &name) { return m_s.members->MemberImageFile(name); }, this);
    });
}

} // namespace quellix
