#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The tiered turnover commission editor per category, in money or customer
// bands, is not built yet: a shop that counts its turnover commission so is
// told when it opens the settings.
class TurnoverCategoryEditorsPending
{
public:
    TurnoverCategoryEditorsPending() = delete;
    [[noreturn]] static void Execute() { throw Exception(QStringLiteral("功能尚未提供")); }
};

} // namespace quellix
