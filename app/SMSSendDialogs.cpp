/*
 * Forwards the texts of an SMS send to the dialogs and reduces each answer to a plain bool.
 */
#include "SMSSendDialogs.h"

#include "core/gui/MessageService.h"
#include "members/ui/TFrmSMSSendContent.h"

namespace quellix {

bool SMSSendDialogs::EditSMSContent(QStringList &mobiles, QString &content, const QString &help)
{
    return TFrmSMSSendContent::Execute(help, mobiles, content) == TFrmSMSSendContent::ResultOK;
}

void SMSSendDialogs::ShowMessage(const QString &text)
{
    MessageService::information(text, QStringLiteral("提示"));
}

bool SMSSendDialogs::AskQuestion(const QString &text)
{
    // Closing the box with any answer other than Yes counts as a refusal.
    return MessageService::question(text, QStringLiteral("提示")) == MessageService::Answer::Yes;
}

} // namespace quellix
