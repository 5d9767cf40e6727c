#include "sale/print/TDMBillPrint.h"

#include "core/tools/Exceptions.h"

#include <QPagedPaintDevice>

namespace quellix {

int TDMBillPrint::AfterSettlePrintMode() const
{
    throw NotYetProvided();
}

QString TDMBillPrint::SaleReceiptRefusal(int) const
{
    throw NotYetProvided();
}

TDMBillPrint::SaleReceiptData TDMBillPrint::LoadSaleReceipt(int) const
{
    throw NotYetProvided();
}

void TDMBillPrint::RenderSaleReceipt(int, QPagedPaintDevice &, int) const
{
    throw NotYetProvided();
}

void TDMBillPrint::PrintSaleReceipt(int) const
{
    throw NotYetProvided();
}

void TDMBillPrint::PrintSaleReceiptToPdf(int, const QString &) const
{
    throw NotYetProvided();
}

void TDMBillPrint::PrintSaveMoneyBill(QPagedPaintDevice *) const
{
    throw NotYetProvided();
}

void TDMBillPrint::PrintWithdrawalBill(QPagedPaintDevice *) const
{
    throw NotYetProvided();
}

} // namespace quellix
