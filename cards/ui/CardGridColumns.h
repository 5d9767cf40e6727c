#pragma once

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"

#include <QTableView>

namespace quellix {

// A grid over a table shows only the table's visible fields.
inline void showVisibleFieldsOnly(QTableView *grid, const MemTableModel *model)
{
    const MemTable *t = model->table();
    for (int f = 0; f < t->fieldCount(); ++f) {
        const int column = model->columnOfField(t->field(f).name);
        if (column >= 0)
            grid->setColumnHidden(column, !t->field(f).visible);
    }
}

} // namespace quellix
