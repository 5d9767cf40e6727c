#pragma once

#include "cards/CardOperationServices.h"

#include <functional>

class QWidget;

namespace quellix {

class FunctionRegistry;

// The card-operation window's functions registered with the dispatcher at
// start-up: deposit (306), withdrawal (307), loss (304), activation (311),
// change (303), return (305), password (309), points for gifts (802) and the
// password reset (314).
// One password guard serves them all for the program run. Answers the
// opener other screens (the card list) use to show the window on a page
// (1 deposit ... 7 password) for a card.
class CardOperationForms
{
public:
    using Opener = std::function<void(int page, const QString &cardNo, QWidget *parent)>;
    // The card password dialog for a card number (empty: typed there).
    using PasswordOpener = std::function<void(const QString &cardNo, QWidget *parent)>;

    CardOperationForms() = delete;
    static Opener Register(FunctionRegistry &systemWin, CardOperationServices services,
                           PasswordOpener *changePassword = nullptr);
};

} // namespace quellix
