#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The turnover commission editors per item category, plain and tiered, are
// not built yet: a shop that counts turnover commission per category is
// told so when it opens the settings.
class TurnoverCategoryEditorsPending
{
public:
    TurnoverCategoryEditorsPending() = delete;
    [[noreturn]] static void Execute() { throw Exception(QStringLiteral("功能尚未提供")); }
};

} // namespace quellix
