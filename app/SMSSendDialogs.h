#pragma once

#include "core/common/ISMSSendDialogs.h"

namespace quellix {

// An interactive SMS send's dialogs: the member folder's content dialog and
// the message service's boxes under the caption "提示".
class SMSSendDialogs : public ISMSSendDialogs
{
public:
    bool EditSMSContent(QStringList &mobiles, QString &content, const QString &help) override;
    void ShowMessage(const QString &text) override;
    bool AskQuestion(const QString &text) override;
};

} // namespace quellix
