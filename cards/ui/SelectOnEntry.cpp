#include "SelectOnEntry.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace quellix {

SelectOnEntry::SelectOnEntry(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

void SelectOnEntry::Install(QLineEdit *edit)
{
    edit->installEventFilter(new SelectOnEntry(edit));
}

namespace {

// Set on the box by Reselect, read and cleared by its filter.
const char *const kSelectOnClick = "selectOnNextClick";

} // namespace

void SelectOnEntry::Reselect(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
    edit->setProperty(kSelectOnClick, true);
}

bool SelectOnEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && m_edit->property(kSelectOnClick).toBool()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            m_edit->setProperty(kSelectOnClick, false);
            QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
            break;
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            // Typed over, or left: the next click is an ordinary one.
            m_edit->setProperty(kSelectOnClick, false);
            break;
        default:
            break;
        }
    }
    // A click places the cursor after the focus has come: the selection is
    // made once the click has been handled.
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
    return QObject::eventFilter(watched, event);
}

} // namespace quellix
