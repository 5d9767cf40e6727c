/*
 * Throws NotYetProvided from each stock call before any argument is read, so callers never receive
 * a bool.
 */
#include "SaleStockPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

bool SaleStockPending::BookSaleBill(int, const QString &) { throw NotYetProvided(); }
bool SaleStockPending::HasEnoughStock(int, int, double) { throw NotYetProvided(); }
bool SaleStockPending::RevokeBillsByOPKey(const QString &) { throw NotYetProvided(); }

} // namespace quellix
