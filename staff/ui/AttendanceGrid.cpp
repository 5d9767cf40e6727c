#include "AttendanceGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace quellix {

QTableWidget *AttendanceGrid::Make(QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
}

void AttendanceGrid::SetCell(QTableWidget *grid, int row, int column, const QString &marked, Marks marks)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, column, item);
    }
    QString shown = marked;
    shown.remove(QLatin1Char('\r'));
    shown.remove(QLatin1Char('\n'));
    item->setText(shown);
    QBrush fore;
    QBrush back;
    if (marks == Marks::SheetOutcome) {
        if (marked.contains(QLatin1Char('\r')))
            fore = QColor(Qt::red);
        if (marked.contains(QLatin1Char('\n')))
            back = QColor(0xC0, 0xDC, 0xC0);
    } else {
        if (marked.startsWith(QLatin1Char('\r')))
            fore = QColor(0xAA, 0xAA, 0xAA);
        if (marks == Marks::GreyDefaultRest && marked.startsWith(QLatin1Char('\n')))
            back = QColor(0xC0, 0xDC, 0xC0);
    }
    item->setForeground(fore);
    item->setBackground(back);
}

QString AttendanceGrid::Title(const QString &piped)
{
    QString title = piped;
    return title.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

} // namespace quellix
