#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class ISMSClient;

// Sends the SMS of a customer reminder through the SMS client, one
// customer at a time: with the send dialog and every outcome shown when
// interactive, silently (failures swallowed) when sending to every listed
// customer.
class MemberRemindSMS
{
public:
    struct Screens
    {
        // The send dialog over the numbers and the text; false unless "发送".
        std::function<bool(QStringList &numbers, QString &content)> ShowContent;
        std::function<void(const QString &text)> ShowMessage;
        // A yes/no question; true for yes.
        std::function<bool(const QString &text)> Ask;
    };

    MemberRemindSMS(ISMSClient &client, Screens screens);

    // True when the SMS went.
    bool Send(QStringList numbers, QString content, bool interactive);
    // The same, leaving the text as the user left it in the send dialog.
    bool SendEdited(QStringList numbers, QString &content, bool interactive);

private:
    void show(bool interactive, const QString &text) const;

    ISMSClient &m_client;
    Screens m_screens;
};

} // namespace quellix
