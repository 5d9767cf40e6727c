#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include "core/tools/Hook.h"

namespace quellix {

class FingerprintReader;
class ICardPwdPrompt;
class IDeviceServices;
class TCardMachine;
class TCardMachineConsole;

// The one way of the program to the member-card reader of this workstation:
// it reads and checks the system's record on a card that comes in, keeps the
// card's number and sign for the form that owns the card events, makes and
// restores cards and asks the holder for the card password. Everything here
// runs on the GUI thread.
class Tdm_CardDevice
{
public:
    // Prompt kinds of ReadCardPassword.
    enum PromptKind { FirstEntry = 1, EntryAgain = 2, AgainAfterWrong = 3 };
    // Wrong passwords in a row on one card before the card must be taken out.
    static constexpr int MaxWrongPasswords = 3;

    // `prompt` is the card password prompt a verified fingerprint answers.
    explicit Tdm_CardDevice(ICardPwdPrompt &prompt) : m_prompt(prompt) {}
    Tdm_CardDevice(const Tdm_CardDevice &) = delete;
    Tdm_CardDevice &operator=(const Tdm_CardDevice &) = delete;

    // The instance start-up publishes (none in a run without one).
    static Tdm_CardDevice *Instance();
    static void SetInstance(Tdm_CardDevice *device);

    // Once, after the module of the type was opened.
    void Init(int deviceType, bool cardPwdProtect, const QString &cardTag, TCardMachine *module);

    bool CardPresent() const { return Initialized && m_cardPresent; }
    bool CardValid() const { return Initialized && m_cardValid; }
    bool IsICCardDevice() const;
    bool CanMakeICCard() const { return IsICCardDevice(); }

    // Writes a new record to the blank card in the reader; `sign` receives
    // the record's new sign. Raises on any failure.
    void MakeCard(const QString &tag, const QString &cardNo, QString &sign);
    // The same with a sign made beforehand (MakeNewSign), so the register of
    // made cards can hold the card before it is written.
    void MakeCardWithSign(const QString &tag, const QString &cardNo, const QString &sign);
    QString MakeNewSign() const;
    // Restores the card in the reader to blank, opened with the key given or
    // with the system card key.
    void ResumeBlankCard(const QByteArray &oldKey);
    void ResumeBlankCardBySysKey();
    // Asks the holder for the password; true when one was entered or a
    // fingerprint matched (`fingerOK` tells which). After MaxWrongPasswords
    // wrong ones on the same card the next retry is refused.
    bool ReadCardPassword(QString &password, bool &fingerOK, bool allowFinger, int promptKind, int ownerId);
    // The fingerprint service's verdict during ReadCardPassword.
    void FingerVerified(bool verified);

    // The modules' card event.
    void CardStatusChanged();

    // The card number when a valid card is in the reader (nothing when not).
    std::optional<QString> ValidCardNO() const;

    int DeviceType = 0;
    bool Initialized = false;
    bool CardPwdProtect = false;
    QString CardTag;
    QString CardNO;
    QString CardSign;
    bool FingerOK = false;
    bool FingerPromptShown = false;

    // The handler of the form that owns the card events (see CardEventOwner).
    Hook<void()> OnCardStatusChanged{"Tdm_CardDevice::OnCardStatusChanged", HookUse::Listener};
    // The fingerprint service that may stand in for the password (none: no fingerprints).
    FingerprintReader *Fingerprint = nullptr;
    // The program's log, where the refused and wrong password tries are
    // told, and its card signs; without it a device logs nothing and signs
    // its cards with a fresh GUID.
    IDeviceServices *Services = nullptr;

private:
    bool mifareType() const { return DeviceType >= 4 && DeviceType <= 6; }
    bool memoryType() const { return DeviceType == 1 || DeviceType == 3; }
    void memoryCardEvent();
    void resumeBlank(const std::function<void()> &restore);
    void mifareCardEvent();
    bool readRecord(int length);
    // The card machine's display and keypad (type 1 only).
    TCardMachineConsole *console() const;

    ICardPwdPrompt &m_prompt;
    TCardMachine *m_module = nullptr;
    bool m_cardPresent = false;
    bool m_cardValid = false;
    int m_wrongPasswords = 0;
};

// A form's hold on the card events for its lifetime: it installs the form's
// handler and gives the events back to the previous owner when it goes, on
// every way out. Owners open and close as a stack.
class CardEventOwner
{
public:
    CardEventOwner(Tdm_CardDevice &device, std::function<void()> handler);
    ~CardEventOwner();
    CardEventOwner(const CardEventOwner &) = delete;
    CardEventOwner &operator=(const CardEventOwner &) = delete;

private:
    Tdm_CardDevice &m_device;
    std::function<void()> m_previous;
};

} // namespace quellix
