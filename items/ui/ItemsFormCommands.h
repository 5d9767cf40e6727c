#pragma once

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QWidget>

#include <functional>

namespace quellix {

// What the item forms' commands share: the yes/no question before a command
// and the message box that shows a command's failure.
struct ItemsFormCommands
{
    static bool Confirmed(const QString &question, QWidget *parent)
    {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
            == MessageService::Answer::Yes;
    }
    // Runs a command; its failure is shown, a silent abort shows nothing.
    static void RunShowingFailure(QWidget *form, const std::function<void()> &work)
    {
        try {
            work();
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            MessageService::warning(e.message(), MessageService::hintCaption(), form);
        }
    }
};

} // namespace quellix
