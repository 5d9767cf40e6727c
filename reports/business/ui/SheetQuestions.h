#pragma once

#include "core/gui/MessageService.h"

namespace quellix {

// A yes/no question of the business sheets, titled "提示"; true for yes.
inline bool AskYesNo(const QString &text, QWidget *parent)
{
    return MessageService::question(text, MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
        == MessageService::Answer::Yes;
}

} // namespace quellix
