// The commands that end a bill at the cashier: settle, void and delete, the
// whole-bill wallet payments, and the prints and drawer around them. The
// window checks, asks and shows; the data side is the settlement module.
#include "sale/ui/TfrmSaleBill.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleSettings.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleBillSide.h"
#include "sale/ui/TFram_SaleBillTitle.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


namespace quellix {

bool TfrmSaleBill::completesDispatches() const
{
    return m_s.dispatch && m_s.dispatch->Enabled() && m_s.dispatch->CompleteOnSettle();
}

// Steps 3 to 13: everything that may refuse before anything is booked.
bool TfrmSaleBill::settleChecks()
{
    if (!m_flow->MaySettle(m_billId))
        return false;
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
    // From here the payment is for what the bill holds now; the checks and
    // prompts below let another workstation merge or change it meanwhile.
    m_bill->BeginSettlement(m_s.settlement);
    m_title->ShowCode();
    switch (m_flow->CheckSavedBill(m_billId)) {
    case SaleBillFlow::SavedCheck::Go:
        return true;
    case SaleBillFlow::SavedCheck::ReloadBill:
        LoadBillByID(m_billId);
        m_state = Saved;
        break;
    case SaleBillFlow::SavedCheck::PushPayAgain:
        PushTotalsToPay();
        break;
    case SaleBillFlow::SavedCheck::FocusPayInput:
        frm_BillMultiPay1->FocusPayInput();
        break;
    case SaleBillFlow::SavedCheck::Stop:
        break;
    }
    return false;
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
    if (m_bill->CardRowStale()) {
        m_header->DBEh_MemberCardNO->setFocus();
        throw Exception(QStringLiteral("请重新刷卡..."));
    }
    if (m_flow->AsksCardPassword(m_bindSource) && !CheckCardPassword(false, m_bill->Card().cardId))
        return {};
    log(QStringLiteral("收银结算=8"));
    const SaleSettlement::Outcome outcome = m_flow->Settle(m_s.settlement, completesDispatches());
    log(QStringLiteral("收银结算=9B"));
    return outcome;
}

void TfrmSaleBill::mnuAccountClick()
{
    if (m_busy)
        return;
    Action(QStringLiteral("结算(&A)"))->setEnabled(false);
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
    Action(QStringLiteral("结算(&A)"))->setEnabled(true);
    if (billSettled())
        m_side->btnNew->setFocus();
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
    if (m_flow->VoidAfterPackagesFailure(outcome)) {
        mnuBackOutClick();
        return;
    }
    m_receipts.AfterSettle(m_billId, Action(QStringLiteral("可视卡打印"))->isVisible());
    sendNotices();
    startListRefresh();
    clearCustomerDisplay();
    if (m_sale.GetFlag(SaleSettings::AfterAccountAutoNew))
        mnuNewClick();
}

void TfrmSaleBill::sendNotices()
{
    if (m_s.notices)
        m_flow->SendNotices(*m_s.notices, m_billId, BuyerType());
}

void TfrmSaleBill::mnuBackOutClick()
{
    if (m_state == Opened || !hasBillRow() || m_billId <= 0)
        return;
    try {
        if (!m_flow->MayVoid(m_billId, businessDate()))
            return;
        m_bill->Void(m_s.settlement, completesDispatches());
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
        // A bill never saved has nothing stored to take back, whatever was
        // done to it since it was opened.
        if (m_state == Opened || m_billId <= 0) {
            m_sale.ADOQ_Bill().close();
            m_linesFrame->ReadBillLines(0);
            m_state = Idle;
            MessageService::information(QStringLiteral("单据删除成功."), MessageService::hintCaption(), this);
            LoadBillByID(m_sale.LastBill());
            return;
        }
        if (!m_flow->Delete(m_billId))
            return;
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
    m_receipts.OpenCashDrawer();
}

void TfrmSaleBill::mnuPrintClick()
{
    m_receipts.Print(m_billId);
}

void TfrmSaleBill::mnuPreviewClick()
{
    m_receipts.Preview(m_billId);
}

void TfrmSaleBill::mnuVisualCardPrintClick()
{
    m_receipts.PrintVisualCard(m_billId);
}

} // namespace quellix
