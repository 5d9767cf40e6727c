#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// The text messages the customer screens send: reminders, greetings and
// credit notices. Start-up implements it over the SMS client and its send
// dialog. None of them raises; false when nothing went.
class IMemberSMS
{
public:
    virtual ~IMemberSMS() = default;

    // A reminder; interactive shows the send dialog first and every outcome.
    virtual bool SendReminder(const QStringList &mobiles, const QString &content, bool interactive) = 0;
    // A reminder through the send dialog, `content` coming back as the user left it.
    virtual bool SendReminderEdited(const QStringList &mobiles, QString &content) = 0;
    // One message through the SMS service, handing back its outcome message.
    virtual bool Send(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome) = 0;
};

} // namespace quellix
