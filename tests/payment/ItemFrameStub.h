#pragma once

#include "payment/BillMultiPay.h"

#include <functional>
#include <optional>

namespace quellix::test {

// An item frame that answers what a test puts here: the items marked paid
// inside the card, the old style's payable items and the stored entries
// (none: it keeps no entries).
struct ItemFrameStub final : IBillItemFrame
{
    QStringList itemPays;
    QStringList payable;
    std::function<int(int itemDetailId)> resolve;
    QStringList ItemCardPays() override { return itemPays; }
    QStringList PayableItems() override { return payable; }
    std::optional<int> ResolveEntryID(int itemDetailId) override
    {
        return resolve ? std::optional<int>(resolve(itemDetailId)) : std::nullopt;
    }
    void ItemPaysChanged() override {}
    void MarkItemsCardPaid(const QStringList &) override {}
    void SpecifyCardItems() override {}
    void CalcCommissionRate() override {}
};

} // namespace quellix::test
