#pragma once

#include "PayFormServices.h"
#include "core/tools/Exceptions.h"

namespace quellix {

// Stands in for the Alipay and WeChat Pay trade dialogs until they are
// built: charging or refunding a trade answers "功能尚未提供".
struct PayTradePending
{
    static void Install(PayFormServices &services)
    {
        services.ChargeTrade = [](int, double, double, bool, QWidget *) -> int { throw NotYetProvided(); };
        services.RefundTrade = [](int, int, QWidget *) { throw NotYetProvided(); };
        services.LinkTrade = [](int, int, int) { throw NotYetProvided(); };
    }
};

} // namespace quellix
