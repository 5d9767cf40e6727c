#include "sale/ui/SaleItemPicker.h"

#include <QKeyEvent>

namespace quellix {

SaleItemPicker::SaleItemPicker(const QStringList &titles, int stretchColumn, QWidget *parent) : QDialog(parent)
{
    m_grid = new SaleItemPickGrid(titles, stretchColumn, this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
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
