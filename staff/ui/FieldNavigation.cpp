/*
 * Turns Enter and the arrow keys into moves along Qt's focus chain for the fields given to watch.
 * A watched field's events pass through eventFilter first; a true result consumes the key, a false
 * one lets the field handle it as usual.
 */
#include "FieldNavigation.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace quellix {

FieldNavigation::FieldNavigation(QWidget *form) : QObject(form), m_form(form) {}

void FieldNavigation::watch(QWidget *field) { field->installEventFilter(this); }

bool FieldNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field)
        return false;
    auto move = [field](bool forward) {
        QWidget *next = forward ? field->nextInFocusChain() : field->previousInFocusChain();
        // Skip what cannot take the focus (labels, hidden or disabled fields).
        while (next && next != field
               && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()))
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next && next != field)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    };
    // Checked before the modifiers, so Shift+Enter moves forward too; consuming the key also keeps
    // it from a dialog's default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        move(true);
        return true;
    }
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    const bool left = key->key() == Qt::Key_Left;
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    // True for any QAbstractSpinBox, number boxes included; the caret is then read from the line
    // edit inside it.
    const bool isDate = qobject_cast<QAbstractSpinBox *>(field) != nullptr;
    if (isDate)
        edit = field->findChild<QLineEdit *>();
    if (!edit || (!isDate && edit->hasSelectedText()))
        return false;
    const int caret = edit->cursorPosition();
    // With the text "2024", Right leaves at caret 4 and Left at caret 0; in between the key just
    // moves the caret. An empty field is left by either key.
    if ((left && caret == 0) || (!left && caret == edit->text().length())) {
        move(!left);
        return true;
    }
    return false;
}

} // namespace quellix
