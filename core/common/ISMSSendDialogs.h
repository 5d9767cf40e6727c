#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// What an interactive SMS send shows the user: the content dialog over the
// numbers, the outcome and the question before sending an empty text.
// Start-up answers it with the member folder's content dialog and the
// message service; a send that is not interactive never asks it.
class ISMSSendDialogs
{
public:
    virtual ~ISMSSendDialogs() = default;
    // The numbers and the content as the user left them; false when the
    // user did not confirm.
    virtual bool EditSMSContent(QStringList &mobiles, QString &content, const QString &help) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // A yes/no question with the caption "提示"; true for yes.
    virtual bool AskQuestion(const QString &text) = 0;
};

} // namespace quellix
