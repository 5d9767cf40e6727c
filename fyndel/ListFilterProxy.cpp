#include "ListFilterProxy.h"

namespace quellix {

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
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool ListFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty() || m_textColumns.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    for (int column : m_textColumns) {
        const QVariant value = source->data(source->index(sourceRow, column, sourceParent), Qt::DisplayRole);
        const QString text = value.metaType().id() == QMetaType::QByteArray
            ? QString::fromUtf8(value.toByteArray())
            : value.toString();
        if (text.contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace quellix
