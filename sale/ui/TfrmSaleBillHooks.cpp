// The window's side of its bill and frames: what the bill tells it, the
// lines' totals taken into the header, the totals handed to the payment
// frame and the card's specified pay. The bill answers its lines' prices,
// discounts and commission keys itself.
#include "sale/ui/TfrmSaleBill.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/ISaleLinesFrame.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QDoubleSpinBox>
#include <QLabel>

namespace quellix {

void TfrmSaleBill::connectBill()
{
    // The bill tells what the payment changed; the window shows it.
    m_bill->OnGainMoneyRoteCalculated = [this](double rote) { m_header->ShowGainMoneyRote(rote); };
    // Only the new style's lines are marked paid inside a card.
    m_bill->OnItemPaysChanged = [this] { frm_SvrItemInput1->RefreshLinePayMarks(); };
    frm_BillMultiPay1->OnSpecifyCardItems = [this] { mnuCardSpecifyPayClick(); };
    frm_BillMultiPay1->OnCashReceived = [this](double received, double change) { showReceivedOnDisplay(received, change); };
}

void TfrmSaleBill::lineTotalsChanged()
{
    if (!m_editable || m_filling)
        return;
    switch (m_bill->TakeLineTotals()) {
    case SaleBill::TotalsChange::Discount:
        discountTotalChanged();
        break;
    case SaleBill::TotalsChange::Sale:
        showHeader();
        break;
    case SaleBill::TotalsChange::None:
        break;
    }
}

void TfrmSaleBill::PushTotalsToPay(int mode)
{
    if (!hasBillRow() || billSettled() || billVoided() || m_busy)
        return;
    m_bill->PutCardOnPay(BuyerType());
    if (BuyerType() == 3 && runFlag(QStringLiteral("SaleBill_FCRNAllGainParam"), false))
        m_linesFrame->RefreshItemOperates();
    frm_BillMultiPay1->SelectPayMode(m_bill->PushDueToPay(mode));
}

void TfrmSaleBill::mnuCardSpecifyPayClick()
{
    guarded([&] {
        const std::optional<SaleBillFlow::SpecifyRequest> request = m_flow->SpecifyPayRequest();
        if (!request)
            return;
        bool usePurchasePrice = false;
        const auto list = m_s.payForms.CardSpecifyPay(request->cardId, usePurchasePrice, request->newFeatures,
                                                       request->priceCate, request->paidLines, this);
        if (!list)
            return;
        QStringList items = *list;
        m_bill->ApplySpecifiedPay(items, usePurchasePrice);
        frm_SvrItemInput1->Refresh();
        frm_BillMultiPay1->RefreshLayout();
    });
}

} // namespace quellix
