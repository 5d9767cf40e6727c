#pragma once

#include "payment/BillMultiPay.h"

#include <functional>
#include <optional>

namespace quellix::test {

// The bill's items as a test puts them here: the items marked paid inside
// the card, the old style's payable items and the stored entries (none: it
// keeps no entries); it keeps what the payment told it.
struct ItemFrameStub final : IPayBillItems
{
    QList<ItemCardPay> itemPays;
    QList<PayableItem> payable;
    std::function<int(int itemDetailId)> resolve;
    QList<PaidItem> marked;
    std::optional<double> realMoney;
    QList<ItemCardPay> ItemCardPays() override { return itemPays; }
    QList<PayableItem> PayableItems() override { return payable; }
    std::optional<int> ResolveEntryID(int itemDetailId) override
    {
        return resolve ? std::optional<int>(resolve(itemDetailId)) : std::nullopt;
    }
    void ItemPaysChanged() override {}
    void MarkItemsCardPaid(const QList<PaidItem> &items) override { marked = items; }
    void RealMoneyCalculated(double money) override { realMoney = money; }
};

} // namespace quellix::test
