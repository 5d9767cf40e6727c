/*
 * Answers every request to rebuild stock by raising NotYetProvided, through one shared instance.
 */
#include "items/ProductStockPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void ProductStockPending::RebuildProductStock(int) { throw NotYetProvided(); }

ProductStockPending &ProductStockPending::instance()
{
    static ProductStockPending pending;
    return pending;
}

} // namespace quellix
