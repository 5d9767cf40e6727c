/*
 * Divides rounding up: 7 by 3 gives 2 + 1 = 3.
 */
#include "Tvx_Tools.h"

namespace quellix {

qint64 Tvx_Tools::CeilDiv(qint64 a, qint64 b)
{
    if (b <= 0)
        return 0;
    return a / b + (a % b > 0 ? 1 : 0);
}

} // namespace quellix
