/*
 * A table in which Enter acts as Tab. Without an open editor the key arrives in keyPressEvent,
 * with one it arrives in the delegate's event filter; both pass a made-up Tab press to the Qt base
 * class in its place.
 */
#include "WageGrid.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace quellix {

namespace {

// The Enter of the number pad carries the keypad modifier, so that one is masked out. Enter with
// Shift or Ctrl does not match and keeps Qt's own handling.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter in a cell being edited commits it and moves on, as Tab does.
class EnterAsTabDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
            // On Tab the base delegate commits the editor's data, closes it and asks the view to
            // edit the next cell.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            return QStyledItemDelegate::eventFilter(editor, &tab);
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

} // namespace

WageGrid::WageGrid(QWidget *parent) : QTableWidget(parent)
{
    setHorizontalHeader(new WageGridHeader(this));
    setItemDelegate(new EnterAsTabDelegate(this));
    setTabKeyNavigation(true);
}

void WageGrid::SetTitles(const QStringList &titles)
{
    QStringList shown;
    for (const QString &t : titles)
        shown << WageGridHeader::HeaderText(t);
    setHorizontalHeaderLabels(shown);
}

void WageGrid::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableWidget::keyPressEvent(&tab);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace quellix
