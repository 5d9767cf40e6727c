#pragma once

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace quellix {

// The cashier's refusals and failures, in the hint box over its window: the
// window and its parts tell them alike.
inline void ShowCashierError(QWidget *over, const QString &text)
{
    MessageService::warning(text, MessageService::hintCaption(), over);
}

// Runs a command of the cashier; a failure it raises is told, not passed on.
inline void RunTellingCashierErrors(QWidget *over, const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        ShowCashierError(over, e.message());
    }
}

} // namespace quellix
