/*
 * Presents a MemTable to Qt views as a flat grid whose model rows are the table's visible
 * positions and whose columns are its field indexes. Nothing is cached: reads go straight to the
 * table, and its signals are turned into model resets, inserts, removals and data changes. Cell
 * edits travel the other way, through the table's own edit, set and post steps, so its before-post
 * checks apply. Without a table the model is simply empty.
 */
#include "MemTableModel.h"

#include "core/tools/ShownDate.h"

#include "core/tools/Exceptions.h"

namespace quellix {

MemTableModel::MemTableModel(MemTable *table, QObject *parent) : QAbstractTableModel(parent)
{
    setTable(table);
}

void MemTableModel::setTable(MemTable *table)
{
    // The swap sits inside one reset, and the old connections go first, so signals of the previous
    // table can't reach a model that now reads another one.
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    connectTable();
    endResetModel();
}

void MemTableModel::connectTable()
{
    if (!m_table)
        return;
    // The table has already changed when it signals, so begin and end run back to back and views
    // just read everything again.
    auto reset = [this]() {
        beginResetModel();
        endResetModel();
    };
    m_connections << connect(m_table, &MemTable::modelReset, this, reset);
    m_connections << connect(m_table, &MemTable::structureChanged, this, reset);
    m_connections << connect(m_table, &MemTable::rowInserted, this, [this](int row) {
        // The row is already stored; tell the view in one step.
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    m_connections << connect(m_table, &MemTable::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
    });
    m_connections << connect(m_table, &MemTable::rowChanged, this, [this](int row) {
        // The max keeps the last column at 0 rather than -1 when the table has no fields.
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    });
}

int MemTableModel::columnOfField(const QString &fieldName) const
{
    if (!m_table)
        return -1;
    // Matches the exact case, unlike MemTable::fieldIndex, which is case-blind.
    for (int f = 0; f < m_table->fieldCount(); ++f)
        if (m_table->field(f).name == fieldName)
            return f;
    return -1;
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->fieldCount();
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid())
        return QVariant();
    const FieldType type = m_table->field(index.column()).type;
    switch (role) {
    case Qt::DisplayRole:
        // A yes/no cell is its tick box; "True" or "False" beside it is noise.
        if (type == FieldType::Boolean)
            return QString();
        // No date, stored as the zero date, shows empty; a time of day sits
        // on the zero date by design and shows.
        if ((type == FieldType::Date || type == FieldType::DateTime)
            && IsEmptyDate(m_table->valueAt(index.row(), index.column()).toDateTime()))
            return QString();
        return m_table->textAt(index.row(), index.column());
    case Qt::EditRole:
        return m_table->valueAt(index.row(), index.column());
    case Qt::CheckStateRole:
        if (type == FieldType::Boolean) {
            // A null is an invalid QVariant, which toBool reads as false, so it shows unticked.
            const QVariant v = m_table->valueAt(index.row(), index.column());
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (MemTable::isIntegerType(type) || MemTable::isFloatType(type))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid())
        return false;
    QVariant v = value;
    // Qt::Checked is 2, so 2 stores true while 0 and 1 (partially checked) store false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    try {
        // Moving posts any record still pending on the table before this cell's edit begins.
        m_table->moveTo(index.row());
        m_table->edit();
        m_table->setValue(index.column(), v);
        m_table->post();
    } catch (const Exception &) {
        // Drops the pending record so the table isn't left in edit state; the caller still gets
        // the exception with its reason.
        m_table->cancel();
        throw;
    }
    return true;
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range get Qt's default header.
    if (!m_table || orientation != Qt::Horizontal || section < 0 || section >= m_table->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // A banded title ("入库|数量") shows its band over its own line.
    if (role == Qt::DisplayRole)
        return m_table->field(section).label().replace(QLatin1Char('|'), QLatin1Char('\n'));
    if (role == FieldNameRole)
        return m_table->field(section).name;
    return QVariant();
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!m_table || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const MemField &field = m_table->field(index.column());
    // A read-only Boolean still shows its tick, but the user can't toggle it.
    if (!field.readOnly) {
        f |= Qt::ItemIsEditable;
        if (field.type == FieldType::Boolean)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

void MemTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_table || column < 0 || column >= m_table->fieldCount() || !m_table->isActive())
        return;
    // This reorders the table itself, so everything else using it sees the new row positions too;
    // bookmarks still name the same rows.
    m_table->setSortedField(m_table->field(column).name, order == Qt::DescendingOrder);
}

} // namespace quellix
