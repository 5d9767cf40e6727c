#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// What a reminder SMS shows the user when it is sent interactively: the
// send dialog over the numbers and the text, the outcome, and a yes/no
// question. Start-up implements it over the send dialog and the message
// service; tests script it.
class IRemindSMSScreens
{
public:
    virtual ~IRemindSMSScreens() = default;

    // False unless "发送".
    virtual bool ShowContent(QStringList &numbers, QString &content) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // True for yes.
    virtual bool Ask(const QString &text) = 0;
};

} // namespace quellix
