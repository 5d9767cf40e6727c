#pragma once

#include <QString>

namespace quellix {

// What the program upgraders show the user: their results, the question
// before an upgrade is installed, and a wait around the checks and
// downloads the user asked for. The common interface folder answers it with
// message boxes and a wait panel; without one the upgraders show nothing
// and install nothing.
class IUpgradeUi
{
public:
    virtual ~IUpgradeUi() = default;

    virtual void ShowMessage(const QString &text) = 0;
    // True for yes.
    virtual bool AskQuestion(const QString &text) = 0;
    virtual void WaitBegin(const QString &text) = 0;
    virtual void WaitEnd() = 0;
};

} // namespace quellix
