/*
 * Looks up, shows and sizes table view columns by the field they display, and converts check lists
 * to and from strings of ids. ColumnFieldName decides which field a column stands for;
 * GetColumnIndexByField searches with it, and AddGridColumn builds on that search. StretchColumn
 * relies on GetVisibleColumnsWidth for the space already taken. Columns are model indexes
 * throughout, except for the target position in AddGridColumn, which is a visual one.
 */
#include "Tvx_CtlTools.h"

#include "core/tools/Exceptions.h"
#include "core/data/MemTableModel.h"
#include "core/tools/Tvx_StrTools.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

namespace quellix {

QString Tvx_CtlTools::ColumnFieldName(const QTableView *grid, int column)
{
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model || column < 0 || column >= model->columnCount())
        return QString();
    // The role comes first because a model that supplies it names the field itself; the header
    // text is the last resort, as it may be a caption.
    const QVariant name = model->headerData(column, Qt::Horizontal, MemTableModel::FieldNameRole);
    if (name.isValid())
        return name.toString();
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(model))
        return sql->record().fieldName(column);
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int Tvx_CtlTools::GetVisibleColumnsWidth(const QTableView *grid)
{
    if (!grid || !grid->model())
        return 0;
    int sum = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            sum += grid->columnWidth(c) + 1;
    return sum;
}

int Tvx_CtlTools::GetColumnIndexByField(const QTableView *grid, const QString &fieldName)
{
    if (!grid || !grid->model())
        return -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (ColumnFieldName(grid, c) == fieldName)
            return c;
    return -1;
}

void Tvx_CtlTools::StretchColumn(QTableView *grid, int column, int scrollBarWidth)
{
    if (!grid || !grid->model() || grid->isColumnHidden(column))
        return;
    // The column's width plus the space left over. In a grid 500 wide whose visible columns take
    // 441, a column of 100 gets 159; a visible scroll bar of 21 makes that 138, and a visible row
    // header 126.
    int width = grid->columnWidth(column) + grid->width() - GetVisibleColumnsWidth(grid);
    if (grid->verticalScrollBar()->isVisible())
        width -= scrollBarWidth;
    if (grid->verticalHeader()->isVisible())
        width -= 12;
    if (width > 0)
        grid->setColumnWidth(column, width);
}

int Tvx_CtlTools::AddGridColumn(QTableView *grid, const QString &fieldName, int index)
{
    const int column = GetColumnIndexByField(grid, fieldName);
    if (column < 0)
        return -1;
    grid->setColumnHidden(column, false);
    if (index >= 0) {
        QHeaderView *h = grid->horizontalHeader();
        // moveSection works on visual positions, so the model column is translated first. The
        // target is capped at the last section: index 99 among 10 columns means 9.
        h->moveSection(h->visualIndex(column), std::min(index, h->count() - 1));
    }
    return column;
}

int Tvx_CtlTools::CreateField(MemTable &table, int kind, const QString &name)
{
    FieldType type = FieldType::String;
    switch (kind) {
    case 1: type = FieldType::Integer; break;
    case 2: type = FieldType::String; break;
    case 3: type = FieldType::Float; break;
    case 4: type = FieldType::DateTime; break;
    case 5: type = FieldType::Boolean; break;
    case 6: type = FieldType::Memo; break;
    case 7: type = FieldType::WideString; break;
    // Thrown before the table is touched, so an unknown kind adds no field.
    default: throw Exception(QStringLiteral("Unknown field kind %1").arg(kind));
    }
    return table.addField(name, type);
}

void Tvx_CtlTools::CheckListFromEnumStr(const QString &enumStr, QListWidget *list)
{
    if (!list || list->count() == 0)
        return;
    // Clears earlier checks, so the result depends on the string alone. It happens before parsing:
    // if a malformed text raises, the old checks are gone and the ids read so far stay checked.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    QString rest = enumStr.trimmed();
    int id = 0;
    // Each pass takes one id off rest. With ",1,5," the items holding 1 and 5 get checked; an id
    // without an item is skipped, and of items sharing an id only the first is checked.
    while (Tvx_StrTools::NextEnumValue(rest, id)) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toInt() == id) {
                list->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

void Tvx_CtlTools::CheckListToEnumStr(QString &enumStr, const QListWidget *list)
{
    // Cleared before the null test, so a missing list gives an empty string and not the caller's
    // old text.
    enumStr.clear();
    if (!list)
        return;
    // Ids are written in list order, so a string read in and written back may come out in another
    // order.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            Tvx_StrTools::AppendEnumValue(enumStr, list->item(i)->data(Qt::UserRole).toInt());
}

} // namespace quellix
