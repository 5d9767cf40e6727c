#pragma once

#include "core/sys/ISystemNeighbours.h"
#include "core/sys/ISystemPrompts.h"

#include <QCoreApplication>

#include <functional>

namespace quellix::test {

// The system module's prompts and neighbours as a test scripts them; what
// is not scripted behaves as without prompts: nothing shown, no, the event
// loop quits, no server time, no fingerprint driver.
struct ScriptedSystemPrompts : ISystemPrompts, ISystemNeighbours
{
    std::function<void(const QString &)> showMessage;
    std::function<bool(const QString &)> askQuestion;
    std::function<void()> terminate;
    std::function<std::optional<QDateTime>()> serverTime;
    std::function<bool()> driverAttached;

    void ShowMessage(const QString &text) override
    {
        if (showMessage)
            showMessage(text);
    }
    bool AskQuestion(const QString &text) override { return askQuestion && askQuestion(text); }
    void Terminate() override
    {
        if (terminate)
            terminate();
        else
            QCoreApplication::quit();
    }
    std::optional<QDateTime> ServerTime() override { return serverTime ? serverTime() : std::nullopt; }
    bool EnrollDriverAttached() override { return driverAttached && driverAttached(); }
};

} // namespace quellix::test
