#pragma once

#include <QString>

namespace quellix {

// What the system module shows and asks the user, and how it ends the
// program. Start-up answers it with the message service and the event loop;
// without one (a tool, a test) nothing is shown, a question answers no and
// the end quits the event loop.
class ISystemPrompts
{
public:
    virtual ~ISystemPrompts() = default;

    virtual void ShowMessage(const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool AskQuestion(const QString &text) = 0;
    // Ends the application normally.
    virtual void Terminate() = 0;
};

} // namespace quellix
