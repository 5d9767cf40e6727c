#pragma once

#include "cards/CardOperationServices.h"

#include <memory>

class QWidget;

namespace quellix {

class FunctionRegistry;

// The card-operation windows as other screens open them: the window on a
// page (1 deposit ... 7 password) for a card, and the card password dialog
// for a card number (empty: typed there).
class ICardOperationWindows
{
public:
    virtual ~ICardOperationWindows() = default;

    virtual void ShowCardManage(int page, const QString &cardNo, QWidget *parent) = 0;
    virtual void ShowChangePassword(const QString &cardNo, QWidget *parent) = 0;
};

// The card-operation window's functions registered with the dispatcher at
// start-up: deposit (306), withdrawal (307), loss (304), activation (311),
// change (303), return (305), password (309), points for gifts (802) and the
// password reset (314).
// One password guard serves them all for the program run. Answers the
// windows other screens (the card list, the card-password prompt) open.
class CardOperationForms
{
public:
    CardOperationForms() = delete;
    static std::shared_ptr<ICardOperationWindows> Register(FunctionRegistry &systemWin, CardOperationServices services);
};

} // namespace quellix
