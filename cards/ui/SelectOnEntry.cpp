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

bool SelectOnEntry::eventFilter(QObject *watched, QEvent *event)
{
    // A click places the cursor after the focus has come: the selection is
    // made once the click has been handled.
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
    return QObject::eventFilter(watched, event);
}

} // namespace quellix
