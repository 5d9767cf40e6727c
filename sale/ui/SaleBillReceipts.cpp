/*
 * Runs the cashier's print and drawer commands so that an Exception ends in a hint box over the
 * parent instead of reaching the caller. Printing and previewing a receipt first pass a shared
 * check that may refuse the bill, while the settlement path decides by print modes.
 */
#include "sale/ui/SaleBillReceipts.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/SaleBillServices.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace quellix {

namespace {

// Runs a print; its failure is shown and nothing else happens.
template <typename Work>
void guarded(QWidget &parent, Work work)
{
    // Only Exception is caught here; other types pass on to the caller.
    try {
        work();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), &parent);
    }
}

// Mode 1 prints at once, 0 asks first, anything else prints nothing.
bool wanted(int mode, const QString &question, const QString &caption, QWidget &parent)
{
    // The question appears only for mode 0: mode 1 is true before it is reached, and mode 2, for
    // example, gives false without asking.
    return mode == 1
           || (mode == 0
               && MessageService::question(question, caption, MessageService::Buttons::YesNo, &parent)
                      == MessageService::Answer::Yes);
}

} // namespace

template <typename Work>
void SaleBillReceipts::withReceipt(int billId, Work work)
{
    if (billId <= 0)
        return;
    guarded(m_parent, [&] {
        // Asked inside guarded, so a failure of the check itself is shown as well.
        const QString refusal = m_receipts.SaleReceiptRefusal(billId);
        if (!refusal.isEmpty())
            return MessageService::warning(refusal, MessageService::hintCaption(), &m_parent);
        work();
    });
}

void SaleBillReceipts::Print(int billId)
{
    withReceipt(billId, [&] { m_receipts.PrintSaleReceipt(billId); });
}

void SaleBillReceipts::Preview(int billId)
{
    withReceipt(billId, [&] {
        QPrintPreviewDialog preview(&m_parent);
        // The dialog may request painting more than once, for instance after a change of page
        // setup, so the receipt is drawn anew each time.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &m_parent,
                         [this, billId](QPrinter *printer) { m_receipts.RenderSaleReceipt(billId, *printer); });
        preview.exec();
    });
}

void SaleBillReceipts::PrintVisualCard(int billId)
{
    if (billId <= 0)
        return;
    guarded(m_parent, [&] { m_visualCard.PrintBill(billId, &m_parent); });
}

void SaleBillReceipts::OpenCashDrawer()
{
    guarded(m_parent, [&] { m_receipts.OpenCashDrawer(); });
}

void SaleBillReceipts::AfterSettle(int billId, bool visualCard)
{
    guarded(m_parent, [&] {
        // Both prints share one guarded block: a receipt that raises ends it, and the visual card
        // is then neither asked about nor printed. Declining the receipt does not skip the card.
        if (wanted(m_receipts.AfterSettlePrintMode(), TDMBillPrint::AfterSettlePrompt(), TDMBillPrint::AfterSettleCaption(),
                   m_parent))
            m_receipts.PrintSaleReceipt(billId);
        // Without a visual-card printer the mode is not even read.
        if (visualCard
            && wanted(m_sale.GetNumber(SaleSettings::AfterAccount_VisualCardPrintMode), QStringLiteral("结算成功！是否打印可视卡？"),
                      QStringLiteral("打印可视卡"), m_parent))
            m_visualCard.PrintBill(billId, &m_parent);
    });
}

} // namespace quellix
