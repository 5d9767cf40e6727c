#pragma once

#include "CardListServices.h"

namespace quellix {

class FunctionRegistry;

// Registers the card list (302 manage, 803 points), the gift catalogue
// (801) and the special-operation history (335) with the dispatcher; called
// by start-up.
class CardListForms
{
public:
    CardListForms() = delete;
    static void Register(FunctionRegistry &systemWin, const CardListFormServices &services);
};

} // namespace quellix
