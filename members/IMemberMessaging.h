#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// The notices the member layer sends a customer after a booking: an SMS
// (counted on the card) and a WeChat message. Start-up implements it over
// the SMS client, the data access object and the remote module.
class IMemberMessaging
{
public:
    virtual ~IMemberMessaging() = default;

    // One SMS (interactive: the send dialog first); the outcome text and the
    // units charged come back. Never raises.
    virtual bool SendSMS(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                         double &charged) = 0;
    virtual void AddNotifySMSCount(int cardId, int amount) = 0;
    // Posted without waiting.
    virtual void PostWeixinMessage(int sendKind, int id, const QString &content) = 0;
};

} // namespace quellix
