#pragma once

#include <QtGlobal>

namespace quellix {

// Small arithmetic shared by paged lists. Keeps no state.
class Tvx_Tools
{
public:
    // a div b, plus one when a mod b is above 0; 0 when b is 0 or less.
    static qint64 CeilDiv(qint64 a, qint64 b);
};

} // namespace quellix
