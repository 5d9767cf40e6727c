#pragma once

#include <QString>

namespace quellix::AccountMgrTexts {

// Said when a booking's outcome on the server is unknown (the reply was
// lost): the shop keeps a repair row so someone can check it.
inline QString unknownOutcome()
{
    return QStringLiteral("（服务端是否已记账未知，已记录待核对）");
}

} // namespace quellix::AccountMgrTexts
