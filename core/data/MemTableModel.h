#pragma once

#include "MemTable.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace quellix {

// Binds a MemTable to Qt views: one column per field, one row per visible
// row, titles from the fields' labels. Edits made in a view go through the
// table's edit/post, so its before-post checks apply. The table is not owned.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Header data of this role answers the field name of a column.
    static constexpr int FieldNameRole = Qt::UserRole + 1;

    explicit MemTableModel(MemTable *table = nullptr, QObject *parent = nullptr);

    void setTable(MemTable *table);
    MemTable *table() const { return m_table; }
    // The column of a field name (with regard to case, as grids bind), -1.
    int columnOfField(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorting a view sorts the table.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void connectTable();

    QPointer<MemTable> m_table;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quellix
