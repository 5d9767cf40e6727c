/*
 * Narrows the list to rows whose chosen columns contain the typed text. Both setters store their
 * value and invalidate the filter, which makes the base class test the source rows again through
 * filterAcceptsRow.
 */
#include "ListFilterProxy.h"

namespace quellix::fyndel {

ListFilterProxy::ListFilterProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

void ListFilterProxy::setTextColumns(QList<int> columns)
{
    m_textColumns = std::move(columns);
    invalidateFilter();
}

void ListFilterProxy::setFilterText(const QString &text)
{
    m_text = text;
    invalidateFilter();
}

QVariant ListFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is already a proxy row, so if source row 40 is the first match it is numbered 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool ListFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty() || m_textColumns.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    // One matching column is enough, so the loop stops at the first hit.
    for (int column : m_textColumns) {
        // The text the grid shows, so a date matches as it reads on screen.
        const QString text = source->data(source->index(sourceRow, column, sourceParent), Qt::DisplayRole).toString();
        if (text.contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace quellix::fyndel
