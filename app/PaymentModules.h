#pragma once

#include "payment/ui/PayFormServices.h"

namespace quellix {

class ProgramModules;

// The services the payment dialogs use, over the run's module graph; each
// reads its module when called, so the graph may still be growing.
PayFormServices MakePayFormServices(ProgramModules &modules);

// Publishes what the payment reaches outside itself: the package-card item
// payment's services, so the cashier opens it with the bill's values only,
// and the wallet dialogs behind a whole-bill Alipay / WeChat Pay line.
void PublishPaymentForms(ProgramModules &modules);

} // namespace quellix
