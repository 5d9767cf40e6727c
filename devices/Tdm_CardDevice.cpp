/*
 * Stands between the card reader module and the screens. Init ties the module's event to
 * CardStatusChanged, which reads the card by device type, updates the card number and the present
 * and valid flags, and then calls the screens' handler. Making and blanking cards and asking for a
 * password use the same module, pausing its polling where the type needs it and resuming through a
 * scope guard, so an exception cannot leave it paused. A CardEventOwner lends the event to one
 * screen at a time.
 */
#include "Tdm_CardDevice.h"

#include "IDeviceServices.h"

#include "CardDataRecord.h"
#include "CardPwdPromptHooks.h"
#include "ICardPwdPrompt.h"
#include "MifareCardLayout.h"
#include "TCardMachine.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "platform/FingerprintReader.h"

namespace quellix {

namespace {

Tdm_CardDevice *g_instance = nullptr;

// Puts back whatever it is given when the scope ends.
template<typename F>
struct Finally
{
    // Runs on an exception as well as a return, so what it calls should not throw: an exception
    // leaving a destructor ends the program.
    F f;
    ~Finally() { f(); }
};
template<typename F>
Finally(F) -> Finally<F>;

} // namespace

Tdm_CardDevice *Tdm_CardDevice::Instance() { return g_instance; }
void Tdm_CardDevice::SetInstance(Tdm_CardDevice *device) { g_instance = device; }

void Tdm_CardDevice::Init(int deviceType, bool cardPwdProtect, const QString &cardTag, TCardMachine *module)
{
    // The first successful call wins; later ones change nothing. Device type 0 or a null module
    // leaves the object uninitialized, and its card operations then do nothing.
    if (Initialized || deviceType == 0 || !module)
        return;
    DeviceType = deviceType;
    CardTag = cardTag;
    m_module = module;
    // Hooked up before Initialized is set; an event arriving in between is dropped by
    // CardStatusChanged.
    m_module->OnCardStatusChanged = [this] { CardStatusChanged(); };
    // The setting is about IC cards: a swiped magnetic card proves nothing.
    CardPwdProtect = deviceType != 2 && cardPwdProtect;
    if (deviceType == 1 && console())
        console()->ShowMessage(9);
    if (deviceType == 6)
        m_module->SetRecordLength(CardDataRecord::MifareLength);
    Initialized = true;
}

TCardMachineConsole *Tdm_CardDevice::console() const
{
    // Null for other device types, and also when a type 1 module does not implement the console,
    // so callers test the result.
    return DeviceType == 1 ? dynamic_cast<TCardMachineConsole *>(m_module) : nullptr;
}

bool Tdm_CardDevice::IsICCardDevice() const
{
    return Initialized && (DeviceType == 1 || DeviceType == 3 || mifareType());
}

std::optional<QString> Tdm_CardDevice::ValidCardNO() const
{
    // CardNO keeps the last number after a card is taken out, so it must not be used without these
    // two tests.
    if (CardPresent() && CardValid())
        return CardNO;
    return std::nullopt;
}

void Tdm_CardDevice::CardStatusChanged()
{
    if (!Initialized)
        return;
    // Every card that comes or goes starts its own count of wrong passwords.
    m_wrongPasswords = 0;
    if (DeviceType == 2) {
        // A swipe has no removal event: each one replaces the number and marks the card present
        // and valid. The sign is cleared so that an earlier one cannot be paired with this number.
        CardNO = m_module->SwipedNumber();
        CardSign.clear();
        m_cardPresent = true;
        m_cardValid = true;
    } else if (memoryType()) {
        memoryCardEvent();
    } else if (mifareType()) {
        mifareCardEvent();
    }
    // Called last, so the handler sees the new number and flags.
    if (OnCardStatusChanged)
        OnCardStatusChanged();
}

bool Tdm_CardDevice::readRecord(int length)
{
    // Filled locally first: if the bytes do not parse or the key check throws, CardNO and CardSign
    // keep their old values. Memory cards hold the record at MemoryCardAddress, Mifare cards at
    // offset 0.
    CardDataRecord record;
    if (!CardDataRecord::FromBytes(m_module->ReadData(memoryType() ? CardDataRecord::MemoryCardAddress : 0, length),
                                   record))
        return false;
    // A made memory card must open with the system card key when the card
    // in the reader is to stand for the member's password.
    if (memoryType() && CardPwdProtect)
        m_module->VerifySystemKey();
    CardNO = record.CardNO;
    CardSign = record.CardSign;
    return true;
}

void Tdm_CardDevice::memoryCardEvent()
{
    // This type has no display or lights to drive and no polling to pause, so it only updates the
    // flags.
    if (DeviceType == 3) {
        if (m_module->CardIn()) {
            if (m_module->CardOK()) {
                try {
                    m_cardValid = readRecord(CardDataRecord::MemoryCardLength);
                } catch (const Exception &) {
                    m_cardValid = false;
                }
            }
            m_cardPresent = true;
        } else {
            m_cardPresent = false;
            m_cardValid = false;
        }
        return;
    }
    // The card machine: its display and lights tell the holder too.
    TCardMachineConsole *machine = console();
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    if (m_module->CardIn()) {
        if (m_module->CardOK()) {
            try {
                // Thrown to reach the catch below, so a foreign card and an unreadable one are
                // refused with the same signal and message.
                if (!readRecord(CardDataRecord::MemoryCardLength))
                    throw Exception(QStringLiteral("插入的卡没被制作过或不是本系统的卡"));
                m_cardValid = true;
                if (machine) {
                    machine->Signal(4);
                    machine->ClearDisplay();
                    machine->ShowMessage(0);
                }
            } catch (const Exception &) {
                m_cardValid = false;
                try {
                    if (machine) {
                        machine->Signal(5);
                        machine->ShowMessage(12);
                    }
                } catch (const Exception &) {
                    // The card stays refused whatever the display does.
                }
            }
            m_cardPresent = true;
        } else {
            if (machine) {
                machine->Signal(5);
                machine->ShowMessage(12);
            }
            m_cardValid = false;
        }
    } else {
        // The voice prompt is for an accepted card being taken out, so the flag is tested before
        // it is cleared.
        if (m_cardValid && machine)
            machine->PlayPrompt(4);
        if (machine)
            machine->ShowMessage(9);
        m_cardPresent = false;
        m_cardValid = false;
    }
}

void Tdm_CardDevice::mifareCardEvent()
{
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    if (m_module->CardIn()) {
        m_cardPresent = true;
        // Invalid until proven otherwise: a failed key test or an exception while reading leaves a
        // card that is present but not valid.
        m_cardValid = false;
        if (m_module->CardOK()) {
            try {
                m_cardValid = readRecord(CardDataRecord::MifareLength);
            } catch (const Exception &) {
                // A card that cannot be read is simply not one of ours;
                // the owner says so.
            }
        }
    } else {
        m_cardPresent = false;
        m_cardValid = false;
    }
}

QString Tdm_CardDevice::MakeNewSign() const { return Services ? Services->NewCardSign() : Tvx_StrTools::NewGuidHexStr(); }

void Tdm_CardDevice::MakeCard(const QString &tag, const QString &cardNo, QString &sign)
{
    if (!Initialized || !(mifareType() || memoryType()))
        return;
    const QString newSign = MakeNewSign();
    MakeCardWithSign(tag, cardNo, newSign);
    // Handed over only after the card is written; if writing throws, the caller's sign is
    // unchanged.
    sign = newSign;
}

void Tdm_CardDevice::MakeCardWithSign(const QString &tag, const QString &cardNo, const QString &sign)
{
    if (!Initialized || !(mifareType() || memoryType()))
        return;
    CardDataRecord record;
    record.Tag = tag;
    record.CardNO = cardNo;
    record.CardSign = sign;
    if (memoryType()) {
        // Of the two memory types only type 1 polls; the contact reader has nothing to pause.
        const bool pause = DeviceType == 1;
        if (pause)
            m_module->PausePolling();
        Finally resume{[this, pause] {
            if (pause)
                m_module->ResumePolling();
        }};
        // A blank memory card reads as all 0xFF. The check precedes the key change and the write,
        // so a card already in use is left as it was.
        const QByteArray blank(CardDataRecord::MemoryCardBlankLength, '\xFF');
        if (m_module->ReadData(CardDataRecord::MemoryCardAddress, CardDataRecord::MemoryCardBlankLength) != blank)
            throw Exception(QStringLiteral("该卡不是白卡，可能已被制作过了"));
        // The key moves to the system key first, from the three 0xFF bytes of a blank card; the
        // record is then written without naming a key.
        m_module->ChangeKeyToSystem(QByteArray(3, '\xFF'));
        m_module->WriteData(CardDataRecord::MemoryCardAddress, record.ToBytes(false));
        if (DeviceType == 3) {
            m_module->PowerOff();
            m_module->PowerOn();
        }
        return;
    }
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    if (DeviceType == 6)
        m_module->WaitCardStable(1000);
    try {
        // This doubles as the blank test: a card already made no longer opens with the factory
        // key, so it fails here before its data is overwritten. The module's error is replaced by
        // one that tells the user so.
        m_module->ChangeKeyToSystem(MifareCardLayout::FactoryKey());
    } catch (const Exception &) {
        throw Exception(QStringLiteral("修改卡读写密码失败, 该卡可能不是白卡"));
    }
    m_module->WriteData(0, record.ToBytes(true));
    if (DeviceType == 5)
        m_module->EjectCard();
    m_module->Beep();
}

// The frame shared by both ways of blanking a card. If restore throws, the power cycle and the
// ejection are skipped, but polling still resumes.
void Tdm_CardDevice::resumeBlank(const std::function<void()> &restore)
{
    if (!Initialized || !(mifareType() || memoryType()))
        return;
    // The card machine pauses its own polling; the contact reader has none.
    const bool pause = mifareType();
    if (pause)
        m_module->PausePolling();
    Finally resume{[this, pause] {
        if (pause)
            m_module->ResumePolling();
    }};
    restore();
    if (DeviceType == 3) {
        m_module->PowerOff();
        m_module->PowerOn();
    }
    // Ejected while polling is still paused, as the guard runs at the end of the function.
    if (DeviceType == 5)
        m_module->EjectCard();
}

void Tdm_CardDevice::ResumeBlankCard(const QByteArray &oldKey)
{
    resumeBlank([&] { m_module->ResumeBlankCard(oldKey); });
}

void Tdm_CardDevice::ResumeBlankCardBySysKey()
{
    resumeBlank([&] { m_module->ResumeBlankCardBySysKey(); });
}

bool Tdm_CardDevice::ReadCardPassword(QString &password, bool &fingerOK, bool allowFinger, int promptKind, int ownerId)
{
    // Cleared first so that a match from an earlier call cannot count for this one.
    FingerOK = false;
    if (!Initialized) {
        fingerOK = FingerOK;
        return false;
    }
    if (promptKind == AgainAfterWrong) {
        // Counted before the limit is tested: with a limit of 3, the first three repeats may try
        // again and the fourth throws. CardStatusChanged sets the count back to 0, so the card has
        // to be taken out or presented again.
        ++m_wrongPasswords;
        const QString card = CardPresent() && CardValid() ? CardNO : QString();
        if (Services)
            Services->Log(QStringLiteral("会员卡密码输入错误: 卡号 %1, 第%2次").arg(card).arg(m_wrongPasswords));
        if (m_wrongPasswords > MaxWrongPasswords) {
            if (Services)
                Services->Log(QStringLiteral("会员卡密码错误次数过多, 拒绝再次输入: 卡号 %1").arg(card));
            throw Exception(QStringLiteral("卡密码输入错误次数过多，请取出卡后重新刷卡"));
        }
    }
    std::function<void(bool)> previous;
    bool fingerInstalled = false;
    // Set up before the handler is swapped, so every later exit puts it back, exceptions included.
    // The captures are references, so it sees the values as they stand at the end.
    Finally restore{[&] {
        if (fingerInstalled)
            Fingerprint->OnVerifyResult = previous;
        FingerPromptShown = false;
        CardPwdPromptHooks::FingerPromptShown = false;
    }};
    // Without a driver or a known owner there is no one to verify, and the password is the only
    // way in.
    if (allowFinger && Fingerprint && Fingerprint->HasDriver() && ownerId > 0) {
        // The old handler is saved first and the new one installed before verification begins, so
        // an early result is not missed.
        previous = Fingerprint->OnVerifyResult.function();
        Fingerprint->OnVerifyResult = [this](bool matched) { FingerVerified(matched); };
        fingerInstalled = true;
        Fingerprint->BeginVerify(3, ownerId);
        FingerPromptShown = true;
        CardPwdPromptHooks::FingerPromptShown = true;
    }
    if (TCardMachineConsole *machine = console()) {
        // The card machine's keypad, with its own display and voice.
        m_module->PausePolling();
        Finally resume{[this] { m_module->ResumePolling(); }};
        machine->KeypadCommand(3);
        machine->ShowMessage(2);
        // Only the prompt kinds from FirstEntry to AgainAfterWrong have a voice prompt; any other
        // kind ends the entry without a password.
        if (promptKind < FirstEntry || promptKind > AgainAfterWrong)
            return false;
        machine->PlayPrompt(promptKind);
        QString pin;
        // When no PIN is entered, password and fingerOK keep the caller's values.
        if (!machine->ReadPin(pin)) {
            machine->ShowMessage(0);
            return false;
        }
        password = pin;
        machine->ClearDisplay();
        machine->ShowMessage(0);
        fingerOK = FingerOK;
        return true;
    }
    const bool entered = m_module->ReadPassword(password, promptKind);
    // A finger may match while the prompt is open, so the flag is copied only after ReadPassword
    // returns.
    fingerOK = FingerOK;
    return entered;
}

void Tdm_CardDevice::FingerVerified(bool verified)
{
    // A failed match changes nothing, so the holder can still type the password.
    if (!verified)
        return;
    // Set before the prompt is closed, so the flag is ready when ReadCardPassword goes on.
    FingerOK = true;
    m_prompt.CloseByDevice();
}

// Takes over the card event for its own lifetime and keeps the handler it displaced. Owners must
// end in reverse order of creation: if A is followed by B, B's end gives the event back to A. The
// device has to outlive them.
CardEventOwner::CardEventOwner(Tdm_CardDevice &device, std::function<void()> handler)
    : m_device(device), m_previous(std::move(device.OnCardStatusChanged.function()))
{
    m_device.OnCardStatusChanged = std::move(handler);
}

CardEventOwner::~CardEventOwner() { m_device.OnCardStatusChanged = std::move(m_previous); }

} // namespace quellix
