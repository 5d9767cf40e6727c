#pragma once

#include "core/data/MemTable.h"

#include <span>

class QTableView;
class QWidget;

namespace quellix {

class MemTableModel;

// The read-only lists of this folder: their columns and the grid over them.
class ListGrid
{
public:
    struct Column
    {
        const char *field;
        const char *title;
        FieldType type;
        bool visible = true;
    };

    ListGrid() = delete;
    // Read-only fields of the table, in order, then opens it.
    static void DefineColumns(MemTable &table, std::span<const Column> columns);
    // A grid of whole rows over the table whose current row follows the
    // selection; with `sortByTitle` a title click sorts by that column.
    static QTableView *Make(QWidget *parent, MemTable &table, MemTableModel *&model, bool sortByTitle);
    // Hides the columns of fields that are not shown.
    static void HideHiddenColumns(QTableView *grid, const MemTable &table);
};

} // namespace quellix
