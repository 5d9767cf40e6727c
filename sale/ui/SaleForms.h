#pragma once

#include "sale/ui/SaleBillServices.h"

namespace quellix {

class FunctionRegistry;

// What this folder's forms use, handed in by start-up.
struct SaleServices
{
    // The cashier window's services (functions 501 and 508); its sale data
    // module serves the hand tags (214) and the void history (616) too.
    SaleBillServices cashier;
};

// The openers of the cashier's function numbers that have a form: the
// cashier in the old (501) and new style (508), hand tags and work roles
// (214) and the void history (616).
class SaleForms
{
public:
    SaleForms() = delete;
    static void Register(FunctionRegistry &systemWin, const SaleServices &services);
};

} // namespace quellix
