#pragma once

#include "sale/ui/SaleBillServices.h"

namespace quellix {

class ProgramModules;

// The cashier window's services over the run's module graph; each reads its
// module when called, so the graph may still be growing when they are made.
SaleBillServices MakeSaleBillServices(ProgramModules &modules);

} // namespace quellix
