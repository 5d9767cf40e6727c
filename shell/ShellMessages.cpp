/*
 * Shows the shell's messages and questions through one routine, run, which notes the text and then
 * asks either the installed answerer or a real box. The question methods reduce the button pressed
 * to a bool.
 */
#include "ShellMessages.h"

#include <QStringList>

namespace quellix {

namespace {
ShellMessages::Answerer &answerer()
{
    static ShellMessages::Answerer a;
    return a;
}
} // namespace

QStringList &ShellMessages::Shown()
{
    static QStringList shown;
    return shown;
}

// An empty Answerer brings the real boxes back.
void ShellMessages::SetAnswerer(Answerer a) { answerer() = std::move(a); }

QMessageBox::StandardButton ShellMessages::run(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                               const QString &caption, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    // Noted before the branch, so the list holds the text whether an answerer or a box replies;
    // nothing here clears it between calls.
    Shown() << text;
    if (answerer())
        return answerer()(text, buttons);
    QMessageBox box(icon, caption.isEmpty() ? QStringLiteral("提示") : caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShellMessages::Show(QWidget *parent, const QString &text, const QString &caption)
{
    run(parent, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool ShellMessages::AskYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    // Yes is the default button, so Enter accepts; an answer other than Yes counts as false.
    return run(parent, QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

bool ShellMessages::AskOkCancel(QWidget *parent, const QString &text, const QString &caption)
{
    return run(parent, QMessageBox::Question, text, caption, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}

} // namespace quellix
