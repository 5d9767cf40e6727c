#include "sale/ui/SaleItemPicker.h"

#include <QEventLoop>
#include <QKeyEvent>

namespace quellix {

SaleItemPicker::SaleItemPicker(const QStringList &titles, int stretchColumn, QWidget *parent) : QDialog(parent)
{
    // A pop-up takes every key from the moment it shows, whichever window
    // the system still sends them to: the letters typed (or a scanner's
    // burst) while it opens reach the key. Clicking beside it closes it.
    setWindowFlags(Qt::Popup);
    m_grid = new SaleItemPickGrid(titles, stretchColumn, this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
}

int SaleItemPicker::RunPicker()
{
    QEventLoop loop;
    int answer = QDialog::Rejected;
    const QMetaObject::Connection done = connect(this, &QDialog::finished, &loop, [&loop, &answer](int result) {
        answer = result;
        loop.quit();
    });
    setResult(QDialog::Rejected);
    show();
    if (isVisible())
        loop.exec();
    disconnect(done);
    return answer;
}

void SaleItemPicker::showEvent(QShowEvent *event)
{
    // A pop-up has no place of its own: over the middle of the window it serves.
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void SaleItemPicker::keyPressEvent(QKeyEvent *event)
{
    if (m_grid->Step(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose();
        return;
    case Qt::Key_Backspace:
        backspace();
        return;
    default:
        typed(event->text());
    }
}

} // namespace quellix
