/*
 * The four dialog openers throw NotYetProvided, so pressing a button gets an answer; the class's
 * other methods return empty lists or do nothing.
 */
#include "SettingsNeighboursDefaults.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void SettingsNeighboursDefaults::ShowSaleSMSContentEditor(QWidget *) { throw NotYetProvided(); }

void SettingsNeighboursDefaults::ShowProtectPassword(QWidget *) { throw NotYetProvided(); }

void SettingsNeighboursDefaults::ShowVisualCardPrintFormats(QWidget *, int) { throw NotYetProvided(); }

void SettingsNeighboursDefaults::ShowVisualCardOptions(QWidget *, int) { throw NotYetProvided(); }

} // namespace quellix
