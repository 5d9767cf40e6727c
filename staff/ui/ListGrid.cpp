/*
 * Turns a column description into read-only table fields and puts a single-selection grid over the
 * table. DefineColumns runs first and opens the table; Make then builds the model, hides columns
 * and ties the grid's current row to the table's record. Field order is column order, which the
 * hiding relies on.
 */
#include "ListGrid.h"

#include "core/data/MemTableModel.h"

#include <QHeaderView>
#include <QTableView>

namespace quellix {

void ListGrid::DefineColumns(MemTable &table, std::span<const Column> columns)
{
    for (const Column &c : columns) {
        MemField f;
        f.name = QString::fromLatin1(c.field);
        f.type = c.type;
        f.displayLabel = QString::fromUtf8(c.title);
        f.visible = c.visible;
        f.readOnly = true;
        table.addField(f);
    }
    table.open();
}

QTableView *ListGrid::Make(QWidget *parent, MemTable &table, MemTableModel *&model, bool sortByTitle)
{
    auto *grid = new QTableView(parent);
    // The grid is the model's parent and deletes it, so the pointer handed back must not be
    // deleted by the caller.
    model = new MemTableModel(&table, grid);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    HideHiddenColumns(grid, table);
    if (sortByTitle) {
        QHeaderView *header = grid->horizontalHeader();
        header->setSortIndicatorShown(true);
        // Section -1 leaves the titles unmarked until one is clicked.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        MemTableModel *m = model;
        QObject::connect(header, &QHeaderView::sectionClicked, grid, [header, m](int section) {
            const Qt::SortOrder order = header->sortIndicatorSection() == section
                    && header->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
            header->setSortIndicator(section, order);
            m->sort(section, order);
        });
    }
    // Connected after setModel, which gives the view a new selection model. The lambda keeps a
    // reference to the table, so the table has to exist as long as rows can be chosen.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [&table](const QModelIndex &current) {
                         if (current.isValid())
                             table.moveTo(current.row());
                     });
    return grid;
}

void ListGrid::HideHiddenColumns(QTableView *grid, const MemTable &table)
{
    for (int c = 0; c < table.fieldCount(); ++c)
        grid->setColumnHidden(c, !table.field(c).visible);
}

} // namespace quellix
