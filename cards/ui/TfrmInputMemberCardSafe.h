#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

// "请输入": asks a card's password protection code, masked, when the holder
// has forgotten the password.
class TfrmInputMemberCardSafe
{
public:
    TfrmInputMemberCardSafe() = delete;
    // True with the typed code; false when cancelled.
    static bool Execute(QString &code, QWidget *parent = nullptr);
    // The code for the card numbered `cardNo`, asked through `ask` (this
    // dialog when empty). False, having told the operator, when no card
    // number is typed in; false when cancelled.
    static bool ExecuteForCard(const QString &cardNo, QString &code, QWidget *parent,
                               const std::function<bool(QString &code)> &ask = {});
};

} // namespace quellix
