#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

class IRemindSMSScreens;
class ISMSClient;

// Sends the SMS of a customer reminder through the SMS client, one
// customer at a time: with the send dialog and every outcome shown when
// interactive, silently (failures swallowed) when sending to every listed
// customer.
class MemberRemindSMS
{
public:
    MemberRemindSMS(ISMSClient &client, IRemindSMSScreens &screens);

    // True when the SMS went.
    bool Send(QStringList numbers, QString content, bool interactive);
    // The same, leaving the text as the user left it in the send dialog.
    bool SendEdited(QStringList numbers, QString &content, bool interactive);

private:
    void show(bool interactive, const QString &text) const;

    ISMSClient &m_client;
    IRemindSMSScreens &m_screens;
};

} // namespace quellix
