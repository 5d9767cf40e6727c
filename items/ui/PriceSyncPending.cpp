/*
 * Answers each call by raising NotYetProvided, leaving autoUpload as it was.
 */
#include "items/ui/PriceSyncPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void PriceSyncPending::Show(const ItemsServices &, bool &, QWidget *) { throw NotYetProvided(); }

} // namespace quellix
