#pragma once

#include "core/data/MemTable.h"

#include <QString>

class QListWidget;
class QTableView;

namespace quellix {

// Helpers on list grids and check lists the forms share: column look-up and
// widths by the field a column shows, dynamic fields, and check lists kept
// as enumeration strings (",1,5,9,").
class Tvx_CtlTools
{
public:
    Tvx_CtlTools() = delete;

    // The field a column shows: the model's MemTableModel::FieldNameRole
    // header, else the field name of a SQL model, else the header text.
    static QString ColumnFieldName(const QTableView *grid, int column);

    // The sum of (width + 1) over the visible columns.
    static int GetVisibleColumnsWidth(const QTableView *grid);
    // The first column showing fieldName (with regard to case), else -1.
    static int GetColumnIndexByField(const QTableView *grid, const QString &fieldName);
    // Widens a visible column so the visible columns fill the grid (the
    // scroll bar width counts only while it shows, 12 for the row header);
    // a result of 0 or less leaves the width as it was. Callers pass 21.
    static void StretchColumn(QTableView *grid, int column, int scrollBarWidth = 21);
    // Shows the model column of the field and moves it to visual position
    // index (unless -1); answers its column, -1 when the model lacks it.
    static int AddGridColumn(QTableView *grid, const QString &fieldName, int index);
    // A new field: kind 1 integer, 2 text, 3 float, 4 date-time, 5 boolean,
    // 6 memo, 7 wide text; answers its index.
    static int CreateField(MemTable &table, int kind, const QString &name);

    // Check-list items carry their id in Qt::UserRole. Nothing for a list
    // without items; otherwise every item is unchecked and the listed ids
    // checked; a malformed text raises "枚举字串有误 !".
    static void CheckListFromEnumStr(const QString &enumStr, QListWidget *list);
    static void CheckListToEnumStr(QString &enumStr, const QListWidget *list);
};

} // namespace quellix
