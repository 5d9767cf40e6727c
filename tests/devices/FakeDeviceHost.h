#pragma once

#include "devices/ICardPwdPrompt.h"
#include "devices/IDeviceServices.h"
#include "devices/IEnrollRemote.h"

#include <QStringList>

#include <functional>

namespace quellix::test {

// The chain server's template operations as a test answers them; an
// operation the test leaves unset does nothing (a save gives id 0 back).
struct FakeEnrollRemote : IEnrollRemote
{
    std::function<int(int, int, int, const QString &, const QString &)> enrollSave;
    std::function<void(int, int)> freeIdentityEnroll;
    std::function<void(int, int)> freeSpecifyEnroll;
    std::function<void(int, int, int)> updateEnrollIdentity;
    std::function<QString(int)> getEnrollCheckWordSet;
    std::function<QString(int)> enrollLoad;

    int EnrollSave(int enrollId, int type, int ownerId, const QString &templ, const QString &image) override
    {
        return enrollSave ? enrollSave(enrollId, type, ownerId, templ, image) : 0;
    }
    void FreeIdentityEnroll(int type, int ownerId) override
    {
        if (freeIdentityEnroll)
            freeIdentityEnroll(type, ownerId);
    }
    void FreeSpecifyEnroll(int type, int enrollId) override
    {
        if (freeSpecifyEnroll)
            freeSpecifyEnroll(type, enrollId);
    }
    void UpdateEnrollIdentity(int type, int enrollId, int ownerId) override
    {
        if (updateEnrollIdentity)
            updateEnrollIdentity(type, enrollId, ownerId);
    }
    QString GetEnrollCheckWordSet(int type) override { return getEnrollCheckWordSet ? getEnrollCheckWordSet(type) : QString(); }
    QString EnrollLoad(int enrollId) override { return enrollLoad ? enrollLoad(enrollId) : QString(); }
};

// The program's log, beep and card signs as a test keeps them: log lines in
// order, beeps counted, signs numbered from a prefix.
struct FakeDeviceServices : IDeviceServices
{
    QStringList logged;
    int beeps = 0;
    QString signPrefix = QStringLiteral("00000000000000");
    int signs = 0;

    void Log(const QString &text) override { logged << text; }
    void Beep() override { ++beeps; }
    QString NewCardSign() override { return signPrefix + QStringLiteral("%1").arg(++signs, 2, 10, QLatin1Char('0')); }
};

// The card password prompt as a test scripts it; an answer left unset
// finishes the prompt without cancelling and closes nothing. The readers a
// test makes are handed it.
struct ScriptedPwdPrompt : ICardPwdPrompt
{
    std::function<bool(int)> ask;
    std::function<void()> closeByDevice;

    bool Ask(int promptKind) override { return ask && ask(promptKind); }
    void CloseByDevice() override
    {
        if (closeByDevice)
            closeByDevice();
    }
};

inline ScriptedPwdPrompt &scriptedPwdPrompt()
{
    static ScriptedPwdPrompt prompt;
    return prompt;
}

} // namespace quellix::test
