/*
 * Answers every balance and clearing call by throwing, so GetProductBalance never yields a zero
 * that could pass for a real balance. Callers share the one object that instance() builds on first
 * use.
 */
#include "StockClearingPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

IStockClearing::Balance StockClearingPending::GetProductBalance(int, const QDateTime &) { throw NotYetProvided(); }
void StockClearingPending::SetProductOpeningBalance(int, const Balance &, const QDateTime &) { throw NotYetProvided(); }
void StockClearingPending::SetBillAccountStart(const QString &, const QDateTime &) { throw NotYetProvided(); }
void StockClearingPending::ClearBillsBefore(const QDateTime &) { throw NotYetProvided(); }

StockClearingPending &StockClearingPending::instance()
{
    static StockClearingPending pending;
    return pending;
}

} // namespace quellix
