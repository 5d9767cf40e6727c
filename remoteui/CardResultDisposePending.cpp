/*
 * Refuses to open the dialog: Show throws NotYetProvided, which callers must catch.
 */
#include "CardResultDisposePending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void CardResultDisposePending::Show(QWidget *) { throw NotYetProvided(); }

} // namespace quellix
