#pragma once

#include "payment/ui/PayFormServices.h"

namespace quellix {

class ProgramModules;

// The services the payment dialogs use, over the run's module graph; each
// reads its module when called, so the graph may still be growing.
PayFormServices MakePayFormServices(ProgramModules &modules);

// Publishes what the package-card item payment reads, so the cashier opens
// it with the bill's values only.
void PublishCardSpecifyPay(ProgramModules &modules);

} // namespace quellix
