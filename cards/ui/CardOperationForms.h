#pragma once

#include "cards/CardOperationServices.h"

namespace quellix {

class TdmSystemWin;

// The card-operation window's functions registered with the dispatcher at
// start-up: deposit (306), withdrawal (307), loss (304), activation (311),
// change (303), return (305), password (309) and the password reset (314).
// One password guard serves them all for the program run.
class CardOperationForms
{
public:
    CardOperationForms() = delete;
    static void Register(TdmSystemWin &systemWin, CardOperationServices services);
};

} // namespace quellix
