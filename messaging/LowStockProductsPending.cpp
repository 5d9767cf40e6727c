/*
 * Throws NotYetProvided at once and leaves the passed table untouched.
 */
#include "LowStockProductsPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void LowStockProductsPending::Load(MemTable &) { throw NotYetProvided(); }

} // namespace quellix
