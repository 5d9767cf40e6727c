#pragma once

#include "SaleNotices.h"
#include "core/tools/Exceptions.h"

namespace quellix {

// The settlement SMS text and the bill's payment summary of the sale data
// module, which the notices read; they are not built yet.
struct SettleFiguresPending
{
    static SaleNotices::SettleSMS BuildSettleSMS(const SaleNotices::SMSInput &) { throw NotYetProvided(); }
    static SaleNotices::PaySummary GetBillPaySummary(int) { throw NotYetProvided(); }
};

} // namespace quellix
