#pragma once

#include <QString>

namespace quellix {

// Where a row of a local-against-server comparison (CltSvrCompare_*) exists,
// in the order of every comparison's filter box: all, both sides, local,
// server, local only, server only, a key map that names another server key.
struct CltSvrCompareFilter
{
    // The condition of an entry, empty for "all" (and for an unknown entry).
    static QString Condition(int existence)
    {
        static const char *const texts[] = {
            nullptr,
            "(intLocalID > 0) and (intGlobalID > 0)",
            "(intLocalID > 0)",
            "(intGlobalID > 0)",
            "(intLocalID > 0) and (intGlobalID = 0)",
            "(intLocalID = 0) and (intGlobalID > 0)",
            "(intHasCorr = 2)",
        };
        return existence > 0 && existence <= 6 ? QString::fromLatin1(texts[existence]) : QString();
    }
    // intHasCorr of a row: 0 the key map names no server key, 1 the server's, 2 another.
    static int Correspondence(int globalId, int mappedGlobalId)
    {
        return mappedGlobalId < 1 ? 0 : (mappedGlobalId == globalId ? 1 : 2);
    }
};

} // namespace quellix
