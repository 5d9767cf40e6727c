/*
 * Sets up a read-only table without keyboard focus, whose selection moves through Step or a mouse
 * click, and fills price cells as right-aligned text.
 */
#include "sale/ui/SaleItemPickGrid.h"

#include <QHeaderView>

namespace quellix {

SaleItemPickGrid::SaleItemPickGrid(const QStringList &titles, int stretchColumn, QWidget *parent)
    : QTableWidget(0, int(titles.size()), parent)
{
    setObjectName(QStringLiteral("grdItems"));
    setHorizontalHeaderLabels(titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    setFocusPolicy(Qt::NoFocus);
}

bool SaleItemPickGrid::Step(int key)
{
    if (key == Qt::Key_Up) {
        if (currentRow() > 0)
            selectRow(currentRow() - 1);
        // The key counts as handled even at the edge or in an empty grid, so the picker does not
        // go on to treat it as typed text.
        return true;
    }
    if (key == Qt::Key_Down) {
        if (currentRow() + 1 < rowCount())
            selectRow(currentRow() + 1);
        return true;
    }
    return false;
}

void SaleItemPickGrid::SetPrice(int row, int column, double price)
{
    auto *cell = new QTableWidgetItem(QString::number(price, 'f', 2));
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, column, cell);
}

} // namespace quellix
