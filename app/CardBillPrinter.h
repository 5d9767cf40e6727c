#pragma once

#include "cards/CardOperationServices.h"

namespace quellix {

class ICardBillPrinting;
class TDM_Member;

// The card bills printed by the shop's printing service from the member
// module's bill rows.
class CardBillPrinter : public ICardBillPrinter
{
public:
    CardBillPrinter(ICardBillPrinting &printing, TDM_Member &member) : m_printing(printing), m_member(member) {}

    void PrintSaveMoneyBill(int billId, QPagedPaintDevice *device) override;
    void PrintWithdrawalBill(int recordId, QPagedPaintDevice *device) override;

private:
    ICardBillPrinting &m_printing;
    TDM_Member &m_member;
};

} // namespace quellix
