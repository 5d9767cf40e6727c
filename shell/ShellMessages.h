#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace quellix {

// Every message box and question of the shell's forms goes through here, so
// tests can answer them without a screen and the look stays the same.
// Answerer: given the text and the buttons offered, returns the button pressed.
class ShellMessages
{
public:
    using Answerer = std::function<QMessageBox::StandardButton(const QString &text, QMessageBox::StandardButtons buttons)>;

    // Information with an OK button; caption "提示" unless given.
    static void Show(QWidget *parent, const QString &text, const QString &caption = QString());
    // Yes/No question; true for Yes.
    static bool AskYesNo(QWidget *parent, const QString &text, const QString &caption = QString());
    // OK/Cancel question; true for OK.
    static bool AskOkCancel(QWidget *parent, const QString &text, const QString &caption = QString());

    // Tests install an answerer; every text shown is also kept in Shown().
    static void SetAnswerer(Answerer answerer);
    static QStringList &Shown();

private:
    static QMessageBox::StandardButton run(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                           const QString &caption, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
};

} // namespace quellix
