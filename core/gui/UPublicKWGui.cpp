/*
 * Helpers that act on widgets handed in by the caller and keep no state of their own. Both grid
 * sorts check the model first, then let nextOrder flip the header arrow and sort by the order it
 * returns. Combo filling passes each row with a usable text to AddComboItem, which settles
 * duplicates. A tree node's record is stored as one QVariant and read back through nodeData, which
 * supplies a default record when there is none.
 */
#include "UPublicKWGui.h"

#include "core/tools/Exceptions.h"
#include "core/data/MemTableModel.h"
#include "MessageService.h"
#include "core/data/Tvx_DataSetTools.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTreeWidgetItem>

namespace quellix {
namespace {

// The header's arrow is the only memory of the last click: a column already shown ascending turns
// descending, anything else starts ascending. The arrow changes at once, so call this only when
// the sort will follow.
Qt::SortOrder nextOrder(QTableView *grid, int column)
{
    QHeaderView *h = grid->horizontalHeader();
    const bool wasAscending =
        h->isSortIndicatorShown() && h->sortIndicatorSection() == column && h->sortIndicatorOrder() == Qt::AscendingOrder;
    const Qt::SortOrder order = wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder;
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, order);
    return order;
}

bool hasNode(const QTreeWidgetItem *node)
{
    return node && node->data(0, Qt::UserRole).canConvert<TTreeNodeData>()
           && node->data(0, Qt::UserRole).isValid();
}

TTreeNodeData nodeData(const QTreeWidgetItem *node)
{
    return hasNode(node) ? node->data(0, Qt::UserRole).value<TTreeNodeData>() : TTreeNodeData();
}

} // namespace

void UPublicKWGui::SortAdoGridByTitle(QTableView *grid, int column)
{
    if (!grid)
        return;
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(grid->model());
    if (!proxy || !qobject_cast<QSqlQueryModel *>(proxy->sourceModel()) || proxy->rowCount() <= 1)
        return;
    // A proxy takes column -1 as a return to source order, so out-of-range columns stop here.
    if (column < 0 || column >= proxy->columnCount())
        return;
    proxy->sort(column, nextOrder(grid, column));
}

void UPublicKWGui::SortMemGridByTitle(QTableView *grid, int column)
{
    if (!grid)
        return;
    auto *model = qobject_cast<MemTableModel *>(grid->model());
    if (!model || !model->table() || !model->table()->isActive() || model->table()->rowCount() <= 1)
        return;
    // The title's column number serves directly as the field index, so the model's columns must
    // follow the table's field order.
    if (column < 0 || column >= model->table()->fieldCount()
        || model->table()->field(column).type == FieldType::Memo)
        return;
    model->sort(column, nextOrder(grid, column));
}

void UPublicKWGui::AutoFitGridColumns(QTableView *grid, int fromIndex, int toIndex)
{
    if (!grid || !grid->model())
        return;
    const int columns = grid->model()->columnCount();
    if (columns <= 1 || grid->model()->rowCount() == 0)
        return;
    // With 5 columns, from 1 and to 0 cover columns 1 to 4.
    if (toIndex == 0)
        toIndex = columns - 1;
    if (toIndex < fromIndex)
        return;
    for (int c = std::max(0, fromIndex); c <= std::min(toIndex, columns - 1); ++c) {
        grid->resizeColumnToContents(c);
        if (grid->columnWidth(c) < 40)
            grid->setColumnWidth(c, 40);
    }
}

void UPublicKWGui::FillComboBoxFromSQL(const QSqlDatabase &db, QComboBox *combo, const QString &sql,
                                       const QString &textField, bool append, const QString &keyField,
                                       const QVariantList &params)
{
    if (!combo)
        return;
    // The query runs before the combo is cleared, so an exception thrown here leaves the old items
    // in place.
    QSqlQuery q = Tvx_DataSetTools::OpenQuery(db, sql, params);
    // The combo's listeners hear nothing of the refill. The earlier blocking state is put back at
    // the end, so a caller's own block survives.
    const bool blocked = combo->blockSignals(true);
    combo->setUpdatesEnabled(false);
    if (!append)
        combo->clear();
    while (q.next()) {
        const QVariant v = q.value(textField);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        const QString key = keyField.isEmpty() ? QString() : q.value(keyField).toString();
        AddComboItem(combo, v.toString(), !keyField.isEmpty(), key);
    }
    combo->setUpdatesEnabled(true);
    combo->blockSignals(blocked);
}

void UPublicKWGui::AddComboItem(QComboBox *combo, const QString &text, bool withKey, const QString &key)
{
    QString item = text;
    // With three items in the box, a second Tea becomes Tea(3), or Tea(17) under key 17.
    if (combo->findText(text, Qt::MatchExactly) >= 0)
        item = QStringLiteral("%1(%2)").arg(text, withKey ? key : QString::number(combo->count()));
    if (withKey)
        combo->addItem(item, key);
    else
        combo->addItem(item);
}

void UPublicKWGui::SetTreeNodeData(QTreeWidgetItem *node, const TTreeNodeData &data)
{
    if (node)
        node->setData(0, Qt::UserRole, QVariant::fromValue(data));
}

int UPublicKWGui::GetTreeNodeID(const QTreeWidgetItem *node) { return nodeData(node).id; }
QString UPublicKWGui::GetTreeNodeStr1(const QTreeWidgetItem *node) { return nodeData(node).str1; }
QString UPublicKWGui::GetTreeNodeStr2(const QTreeWidgetItem *node) { return nodeData(node).str2; }
int UPublicKWGui::GetTreeNodeKind(const QTreeWidgetItem *node) { return nodeData(node).kind; }

void UPublicKWGui::ShowDatabaseError(const std::exception &e, QString &message)
{
    const auto *ours = dynamic_cast<const Exception *>(&e);
    // Set before the box opens; the function ends by throwing, so the caller gets the text only
    // through this reference.
    message = ours ? ours->message() : QString::fromUtf8(e.what());
    MessageService::information(message, QStringLiteral("提示"));
    throw EAbort();
}

} // namespace quellix
