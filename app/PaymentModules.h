#pragma once

#include "payment/ui/PayFormServices.h"

namespace quellix {

class ProgramModules;

// The services the payment dialogs use, over the run's module graph; each
// reads its module when called, so the graph may still be growing.
PayFormServices MakePayFormServices(ProgramModules &modules);

} // namespace quellix
