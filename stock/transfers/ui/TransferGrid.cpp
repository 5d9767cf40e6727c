/*
 * Builds and fills the read-only tables of the transfer windows: Make sets up columns and
 * selection but no rows, so the caller must set the row count before SetRow fills a row.
 */
#include "TransferGrid.h"

#include "stock/transfers/TransferReply.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cmath>

namespace quellix {

QTableWidget *TransferGrid::Make(QWidget *parent, const QStringList &captions)
{
    auto *grid = new QTableWidget(parent);
    grid->setColumnCount(int(captions.size()));
    QStringList shown;
    // Works on a copy, so the caller's list keeps its bars; "A|B" shows as A above B.
    for (const QString &c : captions)
        shown << QString(c).replace(QLatin1Char('|'), QLatin1Char('\n'));
    grid->setHorizontalHeaderLabels(shown);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    // Ten columns of a transfer grid fit the width of a 1024 screen.
    grid->horizontalHeader()->setDefaultSectionSize(84);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setAlternatingRowColors(true);
    return grid;
}

void TransferGrid::SetRow(QTableWidget *grid, int row, const QStringList &texts)
{
    // Surplus texts are dropped, and columns without a text keep what they had.
    for (int c = 0; c < texts.size() && c < grid->columnCount(); ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, c, item);
    }
}

QString TransferGrid::Number(double value)
{
    // Amounts that would round to 0.00 are blank too: 0.004 and -0.004 give an empty text, 0.005
    // does not.
    return std::fabs(value) < 0.005 ? QString() : TransferReply::Text(value);
}

} // namespace quellix
