#include "Tdm_CardDevice.h"

#include "CardDataRecord.h"
#include "CardPwdPromptHooks.h"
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
    if (Initialized || deviceType == 0 || !module)
        return;
    DeviceType = deviceType;
    CardTag = cardTag;
    m_module = module;
    m_module->OnCardStatusChanged = [this] { CardStatusChanged(); };
    // The setting is about IC cards: a swiped magnetic card proves nothing.
    CardPwdProtect = deviceType != 2 && cardPwdProtect;
    if (deviceType == 6)
        m_module->SetRecordLength(CardDataRecord::MifareLength);
    Initialized = true;
}

bool Tdm_CardDevice::IsICCardDevice() const
{
    return Initialized && (DeviceType == 1 || DeviceType == 3 || mifareType());
}

std::optional<QString> Tdm_CardDevice::ValidCardNO() const
{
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
    if (mifareType()) {
        m_module->PausePolling();
        Finally resume{[this] { m_module->ResumePolling(); }};
        if (m_module->CardIn()) {
            m_cardPresent = true;
            m_cardValid = false;
            if (m_module->CardOK()) {
                try {
                    CardDataRecord record;
                    if (CardDataRecord::FromBytes(m_module->ReadData(0, CardDataRecord::MifareLength), record)) {
                        CardNO = record.CardNO;
                        CardSign = record.CardSign;
                        m_cardValid = true;
                    }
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
    if (OnCardStatusChanged)
        OnCardStatusChanged();
}

void Tdm_CardDevice::MakeCard(const QString &tag, const QString &cardNo, QString &sign)
{
    if (!Initialized || !mifareType())
        return;
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    if (DeviceType == 6)
        m_module->WaitCardStable(1000);
    try {
        m_module->ChangeKeyToSystem(MifareCardLayout::FactoryKey());
    } catch (const Exception &) {
        throw Exception(QStringLiteral("修改卡读写密码失败, 该卡可能不是白卡"));
    }
    CardDataRecord record;
    record.Tag = tag;
    record.CardNO = cardNo;
    record.CardSign = NewCardSign ? NewCardSign() : Tvx_StrTools::NewGuidHexStr();
    m_module->WriteData(0, record.ToBytes(true));
    if (DeviceType == 5)
        m_module->EjectCard();
    m_module->Beep();
    sign = record.CardSign;
}

void Tdm_CardDevice::ResumeBlankCard(const QByteArray &oldKey)
{
    if (!Initialized || !mifareType())
        return;
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    m_module->ResumeBlankCard(oldKey);
    if (DeviceType == 5)
        m_module->EjectCard();
}

void Tdm_CardDevice::ResumeBlankCardBySysKey()
{
    if (!Initialized || !mifareType())
        return;
    m_module->PausePolling();
    Finally resume{[this] { m_module->ResumePolling(); }};
    m_module->ResumeBlankCardBySysKey();
    if (DeviceType == 5)
        m_module->EjectCard();
}

bool Tdm_CardDevice::ReadCardPassword(QString &password, bool &fingerOK, bool allowFinger, int promptKind, int ownerId)
{
    FingerOK = false;
    if (!Initialized) {
        fingerOK = FingerOK;
        return false;
    }
    if (promptKind == AgainAfterWrong) {
        ++m_wrongPasswords;
        const QString card = CardPresent() && CardValid() ? CardNO : QString();
        if (Log)
            Log(QStringLiteral("会员卡密码输入错误: 卡号 %1, 第%2次").arg(card).arg(m_wrongPasswords));
        if (m_wrongPasswords > MaxWrongPasswords) {
            if (Log)
                Log(QStringLiteral("会员卡密码错误次数过多, 拒绝再次输入: 卡号 %1").arg(card));
            throw Exception(QStringLiteral("卡密码输入错误次数过多，请取出卡后重新刷卡"));
        }
    }
    std::function<void(bool)> previous;
    bool fingerInstalled = false;
    Finally restore{[&] {
        if (fingerInstalled)
            Fingerprint->OnVerifyResult = previous;
        FingerPromptShown = false;
        CardPwdPromptHooks::FingerPromptShown = false;
    }};
    if (allowFinger && Fingerprint && Fingerprint->HasDriver() && ownerId > 0) {
        previous = Fingerprint->OnVerifyResult;
        Fingerprint->OnVerifyResult = [this](bool matched) { FingerVerified(matched); };
        fingerInstalled = true;
        Fingerprint->BeginVerify(3, ownerId);
        FingerPromptShown = true;
        CardPwdPromptHooks::FingerPromptShown = true;
    }
    const bool entered = m_module->ReadPassword(password, promptKind);
    fingerOK = FingerOK;
    return entered;
}

void Tdm_CardDevice::FingerVerified(bool verified)
{
    if (!verified)
        return;
    FingerOK = true;
    if (CardPwdPromptHooks::CloseByDevice)
        CardPwdPromptHooks::CloseByDevice();
}

CardEventOwner::CardEventOwner(Tdm_CardDevice &device, std::function<void()> handler)
    : m_device(device), m_previous(std::move(device.OnCardStatusChanged))
{
    m_device.OnCardStatusChanged = std::move(handler);
}

CardEventOwner::~CardEventOwner() { m_device.OnCardStatusChanged = std::move(m_previous); }

} // namespace quellix
