#pragma once

class QWidget;

namespace quellix {

class TDM_VisualCard;

// What the cashier does with the visual card once a sale bill is settled,
// by the sale setting "前台收银结算后,可视卡打印方式": 0 asks, 1 prints at
// once, any other value does not print.
class VisualCardSettlePrint
{
public:
    enum Mode { Ask = 0, PrintAtOnce = 1, DoNotPrint = 2 };

    // True when the bill went onto the card. A printer failure is told and
    // answers false: the sale itself is settled already.
    static bool Offer(TDM_VisualCard *visual, int mode, int billId, QWidget *parent = nullptr);
};

} // namespace quellix
