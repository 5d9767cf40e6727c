#pragma once

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QPushButton>

#include <functional>

namespace quellix {

// Small pieces the extra-record windows share.
struct ExtraRecordUi
{
    static QPushButton *Button(const QString &text, const char *name, QWidget *parent)
    {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    }
    // Runs one step; a failure is shown with its own text and answers false.
    static bool Run(QWidget *owner, const std::function<void()> &work)
    {
        try {
            work();
            return true;
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), owner);
            return false;
        }
    }
    static QString RightDenied() { return QStringLiteral("当前操作者没有该操作权限"); }
};

} // namespace quellix
