/*
 * Every screen opener here ignores its arguments and throws NotYetProvided, so a call ends in an
 * exception the caller must handle, never in silence.
 */
#include "SettingsNeighboursPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void SettingsNeighboursPending::ShowSaleSMSContentEditor(QWidget *) { throw NotYetProvided(); }

void SettingsNeighboursPending::ShowProtectPassword(QWidget *) { throw NotYetProvided(); }

void SettingsNeighboursPending::ShowVisualCardPrintFormats(QWidget *, int) { throw NotYetProvided(); }

void SettingsNeighboursPending::ShowVisualCardOptions(QWidget *, int) { throw NotYetProvided(); }

} // namespace quellix
