/*
 * Raises NotYetProvided on every call, before anything is written to the table.
 */
#include "CardWindowsPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

int CardWindowsPending::ShowCardDialog(int, int, int, MemTable &, QWidget *) { throw NotYetProvided(); }

} // namespace quellix
