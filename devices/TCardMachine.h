#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// What the card device facade asks of the reader module it was opened on.
// Each module offers the operations its device has; the others do nothing.
class TCardMachine
{
public:
    virtual ~TCardMachine() = default;

    // A card is present; it passed the module's own check.
    virtual bool CardIn() const = 0;
    virtual bool CardOK() const = 0;
    // Stop and restart the polling traffic around a read or write.
    virtual void PausePolling() = 0;
    virtual void ResumePolling() = 0;
    // Card data of the module's data area.
    virtual QByteArray ReadData(int offset, int length) = 0;
    // Writes with `key`, or with the system card key when it is empty.
    virtual void WriteData(int offset, const QByteArray &bytes, const QByteArray &key = {}) = 0;
    virtual void ChangeKeyToSystem(const QByteArray &fromKey) = 0;
    virtual void ResumeBlankCard(const QByteArray &oldKey) = 0;
    virtual void ResumeBlankCardBySysKey() = 0;
    // The holder's password typed on the keyboard behind the prompt.
    virtual bool ReadPassword(QString &password, int promptKind) = 0;
    virtual void Beep() = 0;
    virtual void EjectCard() {}
    // Memory cards: presents the system card key to the card in the slot,
    // and powers the card off and on again.
    virtual void VerifySystemKey() {}
    virtual void PowerOff() {}
    virtual void PowerOn() {}
    // The number of the last swipe of a reader that only reads numbers.
    virtual QString SwipedNumber() const { return {}; }
    virtual void WaitCardStable(int milliseconds) { (void)milliseconds; }
    virtual void SetRecordLength(int bytes) { (void)bytes; }

    // A card came or went; called on the GUI thread.
    Hook<void()> OnCardStatusChanged{"TCardMachine::OnCardStatusChanged", HookUse::Listener};
};

// The display, lights, spoken prompts and PIN keypad of a card machine that
// has them: the facade drives them itself around card events and passwords.
class TCardMachineConsole
{
public:
    virtual ~TCardMachineConsole() = default;
    virtual void Signal(int n) = 0;
    virtual void PlayPrompt(int n) = 0;
    virtual void ShowMessage(int n) = 0;
    virtual void ClearDisplay() = 0;
    // Keypad command n (0-4).
    virtual void KeypadCommand(int n) = 0;
    // The PIN typed on the keypad behind the prompt; false when cancelled.
    virtual bool ReadPin(QString &pin) = 0;
};

} // namespace quellix
