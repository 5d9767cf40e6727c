#pragma once

#include "core/tools/Exceptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quellix {

// Stands in for the package-card item payment dialog until it is built: the
// cashier's "卡内指定结算" answers "功能尚未提供".
struct CardSpecifyPayPending
{
    // The item-payment list when confirmed, nothing when cancelled.
    static std::optional<QStringList> Execute(int, bool &, bool, bool, int, const QStringList &)
    {
        throw NotYetProvided();
    }
};

} // namespace quellix
