/*
 * Forwards both kinds of card bill to the shared printing functions, adding the printing service
 * and member module they need.
 */
#include "CardBillPrinter.h"

#include "cards/ui/CardBillPrinting.h"

namespace quellix {

void CardBillPrinter::PrintSaveMoneyBill(int billId, QPagedPaintDevice *device)
{
    CardBillPrinting::PrintSaveMoneyBill(m_printing, m_member, billId, device);
}

void CardBillPrinter::PrintWithdrawalBill(int recordId, QPagedPaintDevice *device)
{
    CardBillPrinting::PrintWithdrawal(m_printing, m_member, recordId, device);
}

} // namespace quellix
