#pragma once

#include "cards/CardTypeServices.h"

namespace quellix {

class FunctionRegistry;

// The forms of member cards registered with the dispatcher at start-up: the
// card-type list (308), opened read-only on a read-only right, the card-type
// discounts (313), the card-operation mapped items (213) and the card-type
// totals (319, 331, 332) and the extra card-account categories (333).
class CardsForms
{
public:
    CardsForms() = delete;
    static void Register(FunctionRegistry &systemWin, const CardTypeServices &services);
};

} // namespace quellix
