#pragma once

#include "cards/CardOperationServices.h"

class QWidget;

namespace quellix {

class ICardBillPrinting;
class TDM_Member;

// Prints the card bills: a deposit bill or a withdrawal record, the way
// the shop's print setting says (1 ask first, 2 preview, 3 at once), and
// the printing the card screens are given, which fills the printing
// service's card bill from the member layer's row of the bill.
class CardBillPrinting
{
public:
    CardBillPrinting() = delete;

    enum Mode { None = 0, Ask = 1, Preview = 2, Direct = 3 };

    // Shows what fails; nothing for mode 0 or a bill id of 0.
    static void Print(const CardOperationServices &services, bool deposit, int billId, int mode, QWidget *parent);

    static void PrintSaveMoneyBill(ICardBillPrinting &printing, TDM_Member &member, int billId, QPagedPaintDevice *device);
    static void PrintWithdrawal(ICardBillPrinting &printing, TDM_Member &member, int recordId, QPagedPaintDevice *device);
};

} // namespace quellix
