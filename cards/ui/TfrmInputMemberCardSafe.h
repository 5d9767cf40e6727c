#pragma once

#include <QString>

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
};

} // namespace quellix
