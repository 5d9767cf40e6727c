/*
 * Puts the reader modules together with the libraries behind them and opens the one the settings
 * name. OpenCardDevice settles on a device type, has SystemCardKey and KeyFromHex turn the card
 * key's text into bytes, opens the matching module with them and then passes that module to the
 * device facade. A key or an Open that fails raises on the way, before the facade's Init is
 * reached.
 */
#include "CardMachines.h"

#include "Tdm_CardDevice.h"

#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/HexDigit.h"


namespace quellix {

namespace {


// A value that is not a whole number gives the default: "9600 " is trimmed and read as 9600, while
// "fast" falls back.
int visualCardInt(TDMSys &sys, const char *key, int defaultValue)
{
    bool ok = false;
    const int v = TDMSys::ReadIniValue(sys.GetConfigFileName(), QStringLiteral("VisualCard"), QLatin1String(key),
                                       QString::number(defaultValue))
                      .trimmed()
                      .toInt(&ok);
    return ok ? v : defaultValue;
}

} // namespace

// Members are built in the order the class declares them, not the order listed here. m_field has
// to stay first, since the card, the libraries and the slot all take it or its folder.
CardMachines::CardMachines(ICardPwdPrompt &prompt, const QString &fieldFolder, bool runPollingThreads)
    : m_field(fieldFolder.isEmpty() ? MifareCardSimulator().folder() : fieldFolder),
      m_visualCard(m_field.folder()),
      m_wsr(m_field),
      m_rcpv11(m_field),
      m_mwrf(m_field),
      m_mifareOne(m_wsr, prompt, runPollingThreads),
      m_rcp1009(m_rcpv11, prompt, runPollingThreads),
      m_yp300u(m_mwrf, prompt, runPollingThreads),
      m_slot(m_field.folder()),
      m_mwic(m_slot),
      m_hy14s(prompt, runPollingThreads),
      m_hce201(m_mwic, prompt, runPollingThreads),
      m_mag(prompt),
      m_smj(m_visualCard)
{
    m_rcpv11.AttachVisualCard(&m_visualCard);
}

// Takes one byte from each pair of digits: "A1B2C3" with length 3 gives A1, B2, C3. A missing
// digit counts as a bad one and raises. Characters after the first 2 * length are not looked at,
// so one longer key text also serves the 3-byte devices.
QByteArray CardMachines::KeyFromHex(const QString &text, int length)
{
    QByteArray key;
    for (int i = 0; i < length; ++i) {
        const int hi = 2 * i < text.size() ? hexDigitValue(text.at(2 * i).unicode()) : -1;
        const int lo = 2 * i + 1 < text.size() ? hexDigitValue(text.at(2 * i + 1).unicode()) : -1;
        if (hi < 0 || lo < 0)
            throw Exception(QStringLiteral("IC卡读写密码不正确，应为%1位十六进制数字").arg(2 * length));
        key.append(char(hi * 16 + lo));
    }
    return key;
}

QByteArray CardMachines::SystemCardKey(TDMSys &sys, int length)
{
    return SystemCardKey(sys.DecodeICCardWritePwd(), sys.GetSecrets(), length);
}

QByteArray CardMachines::SystemCardKey(const QString &plainWriteKey, Secrets &secrets, int length)
{
    QString plain = plainWriteKey;
    if (plain.isEmpty()) {
        // No key is built into the program: a workstation without a card key
        // of the shop's keeps one of its own, made once and never shown.
        plain = secrets.valueMadeOnce(QLatin1String(Secrets::DefaultCardKey), [] { return Secrets::RandomHex(6); });
    }
    return KeyFromHex(plain, length);
}

void CardMachines::OpenCardDevice(TDMSys &sys, Tdm_CardDevice &device, bool visualCardRfid, int visualCardHandle)
{
    const int type = visualCardRfid ? 5 : sys.GetCardDeviceType();
    if (type == 0)
        return;
    // Made before the switch, so a malformed key raises before a reader is opened.
    const QByteArray key = SystemCardKey(sys, type == 1 || type == 3 ? 3 : 6);
    TCardMachine *module = nullptr;
    switch (type) {
    case 1:
        m_hy14s.Open(key, sys.GetComPortIndex(), sys.GetComBaudRate(), sys.GetComDataBits(), sys.GetComStopBits(),
                     sys.GetCardType());
        module = &m_hy14s;
        break;
    case 2:
        m_mag.Open(sys.GetEnterAfterMag());
        module = &m_mag;
        break;
    case 3:
        m_hce201.Open(key, sys.GetComPortIndex(), sys.GetComBaudRate(), sys.GetComDataBits(), sys.GetComStopBits(),
                      sys.GetCardType());
        module = &m_hce201;
        break;
    case 4:
        m_mifareOne.Open(key, 1, 15, sys.GetComPortIndex(), sys.GetComBaudRate(), 8, 1);
        module = &m_mifareOne;
        break;
    case 5:
        // This type takes its port and baud rate from the VisualCard section, not from the general
        // serial settings.
        m_rcp1009.Open(visualCardHandle, key, 1, 15, visualCardInt(sys, "ComIndex", 1),
                       visualCardInt(sys, "BaudRate", 9600), 8, 1);
        module = &m_rcp1009;
        break;
    case 6:
        m_yp300u.Open(key, 1, 15, sys.GetComPortIndex(), sys.GetComBaudRate(), 8, 1);
        module = &m_yp300u;
        break;
    // An unknown type ends like type 0: nothing is raised and the device is not initialised.
    default:
        return;
    }
    device.Init(type, sys.GetCardPwdProtect(), QString(), module);
}

} // namespace quellix
