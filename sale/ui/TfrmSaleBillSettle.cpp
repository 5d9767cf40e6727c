// The commands that end a bill at the cashier: settle, void and delete, the
// whole-bill wallet payments, and the prints and drawer around them. The
// window checks, asks and shows; the data side is the settlement module.
#include "sale/ui/TfrmSaleBill.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/CashierQRCode.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettings.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include <cmath>

namespace quellix {

namespace {

// Member settings of the settlement.
constexpr int kVerifyMemberCredit = 606;
// The system switch that allows voiding only today's bills.
constexpr int kOnlyBackOutTodayBill = 926;

} // namespace

QString TfrmSaleBill::mergedText(const QString &parentCode)
{
    return QStringLiteral("当前单据已经被【%1】单据合单了").arg(parentCode);
}

bool TfrmSaleBill::completesDispatches() const
{
    return m_s.dispatch && m_s.dispatch->Enabled() && m_s.dispatch->CompleteOnSettle();
}

bool TfrmSaleBill::adminCheck(const QString &right)
{
    return m_s.shell->AdminCheck(right, this);
}

bool TfrmSaleBill::settlePreCheck(QString &message)
{
    if (billSettled()) {
        message = QStringLiteral("此单据已经结算.");
        return false;
    }
    QString parentCode;
    if (m_billId > 0 && m_sale.GetParentBill(m_billId, parentCode) >= 1) {
        message = QStringLiteral("不能结算,") + mergedText(parentCode);
        return false;
    }
    if (!m_bill->LinesMatchHeader()) {
        message = QStringLiteral("折后金额合计不正确,请重试.");
        return false;
    }
    switch (m_bill->PaymentGap()) {
    case SaleCashierRules::PaymentGap::WrongAmount:
        message = QStringLiteral("结算金额不正确,请重试.");
        return false;
    case SaleCashierRules::PaymentGap::NoLines:
        message = QStringLiteral("不能结算,没有消费明细.");
        return false;
    case SaleCashierRules::PaymentGap::Unpaid:
        message = QStringLiteral("账单应收款未结清.");
        return false;
    case SaleCashierRules::PaymentGap::None:
        break;
    }
    return true;
}

// Steps 3 to 13: everything that may refuse before anything is booked.
bool TfrmSaleBill::settleChecks()
{
    if (billSettled()) {
        MessageService::information(QStringLiteral("此单据已经结算！"), MessageService::hintCaption(), this);
        return false;
    }
    QString parentCode;
    if (m_billId > 0 && m_sale.GetParentBill(m_billId, parentCode) >= 1) {
        showError(QStringLiteral("不能结算,") + mergedText(parentCode));
        return false;
    }
    if (m_bill->PackagesNeedPackageCard()) {
        showError(QStringLiteral("项目中有包含套内项目的套餐项目，必须在启用套餐卡新特性的同时绑定套餐卡才能结算"));
        return false;
    }
    log(QStringLiteral("收银结算=3"));
    if (!ValidateBill())
        return false;
    log(QStringLiteral("收银结算=4"));
    if (!m_sale.SaveBill(saveInput())) {
        showError(QStringLiteral("此单据提交失败!"));
        return false;
    }
    m_billId = m_sale.CurrentBillID();
    m_state = Saved;
    if (m_billId <= 0) {
        showError(QStringLiteral("保存失败，单据ID为零！"));
        return false;
    }
    if (!saveLines(QStringLiteral("保存消费明细出错，稍后再试")))
        return false;
    DBEh_BillCode->setText(billCode());
    double linesTotal = 0;
    if (m_sale.GetEntriesDiscountTotal(true, m_billId, linesTotal)
        && std::abs(linesTotal - billValue(QStringLiteral("decDiscountTotal")).toDouble()) > 0.01) {
        showError(QStringLiteral("折后金额合计不正确,请重试."));
        LoadBillByID(m_billId);
        m_state = Saved;
        return false;
    }
    switch (m_bill->PaymentGap()) {
    case SaleCashierRules::PaymentGap::WrongAmount:
        showError(QStringLiteral("结算金额不正确,请重试."));
        if (m_bill->RepushesAfterWrongAmount())
            PushTotalsToPay();
        return false;
    case SaleCashierRules::PaymentGap::NoLines:
        showError(QStringLiteral("不能结算,没有消费明细!"));
        return false;
    case SaleCashierRules::PaymentGap::Unpaid:
        showError(QStringLiteral("账单应收款未结清!"));
        frm_BillMultiPay1->FocusPayInput();
        return false;
    case SaleCashierRules::PaymentGap::None:
        break;
    }
    if (m_sale.GetFlag(SaleSettings::NeedVerifyAfterChangeARMoney)) {
        const QVariant preferential = billValue(QStringLiteral("decPreferentialMoney"));
        const bool linesChanged = m_bill->LinesDiscountChanged();
        const bool preferentialChanged = SaleCashierRules::PreferentialChanged(
            runFlag(QStringLiteral("NVACARM_2"), false),
            preferential.isValid() ? std::optional<double>(preferential.toDouble()) : std::nullopt, m_bill->AutoPreferential());
        if ((linesChanged || preferentialChanged) && !adminCheck(QStringLiteral("验证前台收银时修改折扣或优惠金额")))
            return false;
    }
    if (memberSetting(kVerifyMemberCredit) != 0 && m_bill->Pay().HasMemberCredit()
        && !adminCheck(QStringLiteral("验证会员挂账")))
        return false;
    return true;
}

// The window's part of the core: the count-card times, the bound card and
// its password; then the settlement module does the whole settlement.
SaleSettlement::Outcome TfrmSaleBill::settleCore()
{
    if (billCode().isEmpty())
        return {};
    log(QStringLiteral("收银结算=6"));
    m_bill->CheckCountCardTimes();
    log(QStringLiteral("收银结算=7"));
    if (m_bill->Card().cardId > 0 && hasCardRow()
        && m_bill->CardRow().asInteger(QStringLiteral("ID")) != m_bill->Card().cardId) {
        DBEh_MemberCardNO->setFocus();
        throw Exception(QStringLiteral("请重新刷卡..."));
    }
    const bool qrSkips = CashierQRCode::SkipsCardPassword(
        m_bindSource, runParam(QLatin1String(CashierQRCode::SkipPasswordParam), QStringLiteral("false")));
    if (m_bill->Pay().BoundCardUsed() && !qrSkips && !CheckCardPassword(false, m_bill->Card().cardId))
        return {};
    log(QStringLiteral("收银结算=8"));
    const SaleSettlement::Outcome outcome = m_bill->Settle(*m_s.settlement, completesDispatches());
    for (const QString &warning : outcome.warnings)
        showError(warning);
    log(QStringLiteral("收银结算=9B"));
    return outcome;
}

void TfrmSaleBill::mnuAccountClick()
{
    if (m_busy)
        return;
    m_accountAction->setEnabled(false);
    log(QStringLiteral("收银结算=1"));
    focusNextChild();
    m_busy = true;
    try {
        if (hasBillRow()) {
            log(QStringLiteral("收银结算=2"));
            // The checks run with the totals taken from the lines, so
            // the busy mark is lifted while they push them.
            m_busy = false;
            const bool checked = settleChecks();
            m_busy = true;
            if (checked) {
                log(QStringLiteral("收银结算=5"));
                const SaleSettlement::Outcome outcome = settleCore();
                if (outcome.settled)
                    afterSettle(outcome);
            }
        }
    } catch (const Exception &e) {
        showError(e.message());
    }
    m_busy = false;
    m_boundByFingerprint = false;
    m_accountAction->setEnabled(true);
    if (billSettled())
        btnNew->setFocus();
    log(QStringLiteral("收银结算=结束"));
}

void TfrmSaleBill::afterSettle(const SaleSettlement::Outcome &outcome)
{
    m_busy = false;
    log(QStringLiteral("收银结算=10"));
    const int billId = m_billId;
    if (m_sale.GetFlag(SaleSettings::AfterAccountAutoLoad)) {
        LoadBillByID(billId);
    } else {
        frm_BillMultiPay1->LoadBill(billId);
        // The card's fields show its money after the payment, not before.
        reloadBillCard();
    }
    log(QStringLiteral("收银结算=11"));
    m_state = Idle;
    m_sale.SetEditState(Idle);
    m_editable = false;
    setEditableControls(false);
    showHeader();
    showPayButtons();
    log(QStringLiteral("收银结算=12"));
    if (m_sale.GetFlag(SaleSettings::AutoOpenCashdrawerOnAccount))
        mnuCashDrawerClick();
    if (!outcome.packagesFailure.isEmpty()
        && MessageService::question(QStringLiteral("账单结算成功，但会员卡充套餐失败（原因：%1），是否立即作废本账单 ?")
                                        .arg(outcome.packagesFailure),
                                    MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes) {
        mnuBackOutClick();
        return;
    }
    printAfterSettle();
    sendNotices();
    startListRefresh();
    clearCustomerDisplay();
    if (m_sale.GetFlag(SaleSettings::AfterAccountAutoNew))
        mnuNewClick();
}

void TfrmSaleBill::sendNotices()
{
    if (!m_s.notices)
        return;
    SaleNotices::Settings settings;
    settings.smsSendMode = m_sale.GetNumber(SaleSettings::AfterAccountSMS_SendMode);
    settings.weixinOn = runFlag(QStringLiteral("AfterSaleBillSendWeiXin"), false);
    settings.weixinRemark = runParam(QStringLiteral("WeiXinMsgRemark"), QString());
    settings.sendSMSLimitMinMoney = runParam(QStringLiteral("SendSaleSMSLimitMinMoney"), QStringLiteral("0")).toDouble();
    settings.cardCashConsumeSendSMS = runParam(QStringLiteral("CardCashConsumeSendSMS"), QStringLiteral("0")).toInt() != 0;
    SaleNotices::Bill bill;
    bill.billId = m_billId;
    bill.buyerTel = billValue(QStringLiteral("vhrBuyerTel")).toString();
    bill.buyerName = billValue(QStringLiteral("vhrBuyerName")).toString();
    bill.buyerCardCode = billValue(QStringLiteral("vhrBuyerCardCode")).toString();
    bill.accountTime = billValue(QStringLiteral("dtmAccountTime")).toDateTime();
    bill.guestKind = BuyerType();
    SaleNotices::Card card;
    card.cardId = m_bill->Card().cardId;
    card.memberId = m_bill->Card().memberId;
    card.saleType = m_bill->Card().saleKind;
    if (hasCardRow()) {
        card.memberName = m_bill->CardRow().asString(QStringLiteral("MemberName"));
        card.mobilePhone = m_bill->CardRow().asString(QStringLiteral("MobilePhone"));
        card.canSendNotifySMS = m_bill->CardRow().value(QStringLiteral("intCanSendNotifySMS"));
    }
    guarded([&] {
        m_s.notices->AfterSettleNotify(settings, bill, card);
    });
}

void TfrmSaleBill::printAfterSettle()
{
    guarded([&] {
        const int mode = m_s.receipts->AfterSettlePrintMode();
        if (mode == 1
            || (mode == 0
                && MessageService::question(TDMBillPrint::AfterSettlePrompt(), TDMBillPrint::AfterSettleCaption(),
                                            MessageService::Buttons::YesNo, this)
                       == MessageService::Answer::Yes))
            m_s.receipts->PrintSaleReceipt(m_billId);
        if (m_visualCardPrintAction->isVisible()) {
            const int mode = m_sale.GetNumber(SaleSettings::AfterAccount_VisualCardPrintMode);
            if (mode == 1
                || (mode == 0
                    && MessageService::question(QStringLiteral("结算成功！是否打印可视卡？"), QStringLiteral("打印可视卡"),
                                                MessageService::Buttons::YesNo, this)
                           == MessageService::Answer::Yes))
                m_s.visualCard->PrintBill(m_billId, this);
        }
    });
}

void TfrmSaleBill::mnuBackOutClick()
{
    if (m_state == Opened || !hasBillRow() || m_billId <= 0)
        return;
    try {
        if (billVoided()) {
            showError(QStringLiteral("单据已作废."));
            return;
        }
        if (m_sale.IsBillAudited(m_billId)) {
            showError(QStringLiteral("作废失败,单据已审核."));
            return;
        }
        const QDate today = businessDate();
        if (systemFlag(kOnlyBackOutTodayBill) && billValue(QStringLiteral("dtmFillDate")).toDateTime().date() != today) {
            showError(QStringLiteral("作废失败,只能作废当天的单据."));
            return;
        }
        QString parentCode;
        if (m_sale.GetParentBill(m_billId, parentCode) >= 1) {
            showError(QStringLiteral("作废失败,") + mergedText(parentCode));
            return;
        }
        if (MessageService::question(QStringLiteral("是否确定要作废此单据？"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes
            || !adminCheck(QStringLiteral("作废前台收银单据")))
            return;
        m_bill->Void(*m_s.settlement, completesDispatches());
        LoadBillByID(m_billId);
        MessageService::information(QStringLiteral("单据作废成功！"), MessageService::hintCaption(), this);
        m_state = Idle;
        startListRefresh();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmSaleBill::mnuDelClick()
{
    if (!hasBillRow())
        return;
    try {
        if (m_state == Opened) {
            m_sale.ADOQ_Bill().close();
            m_linesFrame->ReadBillLines(0);
            m_state = Idle;
            MessageService::information(QStringLiteral("单据删除成功."), MessageService::hintCaption(), this);
            LoadBillByID(m_sale.LastBill());
            return;
        }
        if (billVoided()) {
            showError(QStringLiteral("不能删除,单据已作废."));
            return;
        }
        if (billSettled()) {
            showError(QStringLiteral("不能删除,单据已结算."));
            return;
        }
        if (m_sale.IsBillAudited(m_billId)) {
            showError(QStringLiteral("不能删除,单据已审核."));
            return;
        }
        QString parentCode;
        if (m_sale.GetParentBill(m_billId, parentCode) >= 1) {
            showError(QStringLiteral("不能删除,") + mergedText(parentCode));
            return;
        }
        if (MessageService::question(QStringLiteral("是否确定要删除") + billCode() + QStringLiteral("单据？"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        if (!m_sale.BackOutBill(m_billId, 2)) {
            showError(QStringLiteral("单据回滚失败！"));
            return;
        }
        m_sale.DeleteBill();
        MessageService::information(QStringLiteral("单据删除成功！"), MessageService::hintCaption(), this);
        m_state = Idle;
        startListRefresh();
        LoadBillByID(m_sale.LastBill());
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmSaleBill::Btn_AllBillAlipayClick()
{
    PushTotalsToPay(22);
    mnuAccountClick();
}

void TfrmSaleBill::Btn_AllBillWeiXinClick()
{
    PushTotalsToPay(23);
    mnuAccountClick();
}

void TfrmSaleBill::mnuCashDrawerClick()
{
    guarded([&] {
        m_s.receipts->OpenCashDrawer();
    });
}

void TfrmSaleBill::withReceipt(const std::function<void(ICashierReceipts &receipts, int billId)> &work)
{
    if (m_billId <= 0)
        return;
    guarded([&] {
        ICashierReceipts &p = *m_s.receipts;
        const QString refusal = p.SaleReceiptRefusal(m_billId);
        if (!refusal.isEmpty())
            return showError(refusal);
        work(p, m_billId);
    });
}

void TfrmSaleBill::mnuPrintClick()
{
    withReceipt([](ICashierReceipts &p, int billId) { p.PrintSaleReceipt(billId); });
}

void TfrmSaleBill::mnuPreviewClick()
{
    withReceipt([this](ICashierReceipts &p, int billId) {
        QPrintPreviewDialog preview(this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&p, billId](QPrinter *printer) { p.RenderSaleReceipt(billId, *printer); });
        preview.exec();
    });
}

void TfrmSaleBill::mnuVisualCardPrintClick()
{
    if (m_billId <= 0 || !m_s.visualCard)
        return;
    guarded([&] {
        m_s.visualCard->PrintBill(m_billId, this);
    });
}

} // namespace quellix
