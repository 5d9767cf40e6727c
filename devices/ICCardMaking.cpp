/*
 * Makes and restores cards while keeping the register in step with them. MakeCard runs its checks,
 * registers the number under a new sign and then writes the card; ResumeBlankCard restores the
 * card first and removes its row afterwards. The sign links a card to its row, so taking one out
 * leaves other cards of the same number registered.
 */
#include "ICCardMaking.h"

#include "Tdm_CardDevice.h"

#include "core/tools/Exceptions.h"

#include <algorithm>

namespace quellix {

ICCardMaking::ICCardMaking(Tdm_CardDevice &device, MadeCardRegister &madeCards, QByteArray oldKey, bool canMultiMake)
    : m_device(device), m_madeCards(madeCards), m_oldKey(std::move(oldKey)), m_canMultiMake(canMultiMake)
{
}

bool ICCardMaking::MakeCard(const QString &cardNo, const std::function<bool()> &askMakeAgain)
{
    if (m_device.CardPresent() && m_device.CardValid())
        throw Exception(QStringLiteral("该卡已被制作过，如要重新制作需首先恢复为白卡"));
    if (cardNo.isEmpty())
        throw Exception(QStringLiteral("尚未设置卡号"));
    // The card's record has 16 bytes for the number and would cut a longer one.
    if (cardNo.size() > MaxCardNoLength)
        throw Exception(QStringLiteral("卡号不能长于16的字符"));
    if (!m_device.CanMakeICCard())
        throw Exception(QStringLiteral("卡机没有初始化"));
    bool again = false;
    if (m_madeCards.IsCardNoMade(cardNo)) {
        if (!m_canMultiMake)
            throw Exception(QStringLiteral("该卡号已被制作过了"));
        // No question to ask counts as a no.
        if (!askMakeAgain || !askMakeAgain())
            return false;
        again = true;
    }
    const QString sign = m_device.MakeNewSign();
    m_madeCards.AddMadeCard(cardNo, sign, again);
    try {
        m_device.MakeCardWithSign(m_device.CardTag, cardNo, sign);
    } catch (...) {
        m_madeCards.DeleteMadeCard(sign);
        throw;
    }
    return true;
}

void ICCardMaking::ResumeBlankCard()
{
    // Read before the restore, while the device still holds the card's sign. If the restore
    // raises, the row stays.
    const QString sign = m_device.CardPresent() && m_device.CardValid() ? m_device.CardSign : QString();
    if (m_oldKey.isEmpty()) {
        m_device.ResumeBlankCardBySysKey();
    } else {
        try {
            m_device.ResumeBlankCard(m_oldKey);
        } catch (const Exception &) {
            // Cards made after the key was changed open with the system key.
            m_device.ResumeBlankCardBySysKey();
        }
    }
    if (!sign.isEmpty())
        m_madeCards.DeleteMadeCard(sign);
}

QString ICCardMaking::NextSerial(const QString &serial)
{
    // Checked by hand because toULongLong also accepts signs and spaces.
    const bool digits = !serial.isEmpty() && std::all_of(serial.begin(), serial.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    bool ok = false;
    const qulonglong value = digits ? serial.toULongLong(&ok) : 0;
    if (!ok)
        return serial;
    // "0099" gives "0100". Digits too large for 64 bits have already been returned unchanged
    // above.
    return QString::number(value + 1).rightJustified(serial.size(), QLatin1Char('0'));
}

} // namespace quellix
