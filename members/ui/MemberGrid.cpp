#include "MemberGrid.h"

#include "core/data/MemTable.h"

#include <QHeaderView>
#include <QTableWidget>

namespace quellix {

void MemberGrid::Setup(QTableWidget *grid, const QList<Column> &columns)
{
    grid->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column &c : columns)
        titles << c.title;
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QString MemberGrid::DateTimeText(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
}

QString MemberGrid::YesMark(const QVariant &value) { return value.toInt() != 0 ? QStringLiteral("√") : QString(); }

QString MemberGrid::DateText(const QVariant &value)
{
    const QDateTime t = value.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
}

void MemberGrid::Fill(QTableWidget *grid, MemTable &table, const QList<Column> &columns)
{
    const QSignalBlocker block(grid);
    grid->setRowCount(0);
    if (!table.isActive())
        return;
    grid->setRowCount(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int col = 0; col < columns.size(); ++col) {
            const Column &c = columns.at(col);
            const int field = table.fieldIndex(c.field);
            const QVariant value = field >= 0 ? table.valueAt(row, field) : QVariant();
            QString text;
            if (c.show)
                text = c.show(value);
            else if (value.typeId() == QMetaType::QDateTime)
                text = DateTimeText(value);
            else if (field >= 0)
                text = table.textAt(row, field);
            grid->setItem(row, col, new QTableWidgetItem(text));
        }
    }
    if (table.currentRow() >= 0 && table.currentRow() < grid->rowCount())
        grid->selectRow(table.currentRow());
}

} // namespace quellix
