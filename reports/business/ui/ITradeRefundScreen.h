#pragma once

class QWidget;

namespace quellix {

// The refund window of an online trade, as the deposit details offer it
// when a deposit paid online is voided. Start-up implements it over the
// wallet's refund window.
class ITradeRefundScreen
{
public:
    virtual ~ITradeRefundScreen() = default;
    // True when the trade was refunded.
    virtual bool Refund(int tradeId, int payKind, QWidget *parent) = 0;
};

} // namespace quellix
