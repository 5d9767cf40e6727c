/*
 * Refuses whatever device type it is given by raising the not-yet-provided error.
 */
#include "CardMachinesPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void CardMachinesPending::Open(int) { throw NotYetProvided(); }

} // namespace quellix
