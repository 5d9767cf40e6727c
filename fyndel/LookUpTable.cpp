/*
 * Serves an in-memory result set to Qt views as a flat, read-only table. setContent swaps in
 * fields and rows together, and cell reads go from data through text to displayText, so callers of
 * either get the same wording.
 */
#include "LookUpTable.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>

namespace quellix::fyndel {

LookUpTable::LookUpTable(QObject *parent) : QAbstractTableModel(parent) {}

void LookUpTable::setContent(Content content)
{
    // The reset brackets the swap because columns and rows may both change; views drop their old
    // indexes instead of reading rows that are gone.
    beginResetModel();
    m_content = std::move(content);
    endResetModel();
}

QList<int> LookUpTable::filterableColumns() const
{
    QList<int> columns;
    for (int i = 0; i < m_content.fields.count(); ++i) {
        // The choice follows the field's declared type, not the values, so a numeric column is
        // left out even though its cells display as text.
        switch (m_content.fields.field(i).metaType().id()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            columns << i;
            break;
        default:
            break;
        }
    }
    return columns;
}

QString LookUpTable::text(int row, int column) const
{
    if (row < 0 || row >= m_content.rows.size())
        return {};
    const QVariantList &values = m_content.rows[row];
    // A row shorter than the field list yields empty text for its missing cells.
    return column >= 0 && column < values.size() ? displayText(values[column]) : QString();
}

QString LookUpTable::displayText(const QVariant &value)
{
    // Tested before the type, since a NULL still carries its column's type and a NULL integer
    // would otherwise read as "0".
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        // Fractions of a second are dropped: 14:07:09.250 reads, and is matched, as 14:07:09.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

int LookUpTable::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(m_content.rows.size());
}

int LookUpTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_content.fields.count();
}

QVariant LookUpTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant LookUpTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_content.fields.count())
        return m_content.fields.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace quellix::fyndel
