#pragma once

#include "CardListServices.h"

namespace quellix {

class TdmSystemWin;

// Registers the card list (302 manage, 803 points) and the gift catalogue
// (801) with the dispatcher; called by start-up.
class CardListForms
{
public:
    CardListForms() = delete;
    static void Register(TdmSystemWin &systemWin, const CardListServices &services);
};

} // namespace quellix
