/*
 * Answers a table view cell by cell from kept rows and a list of source row numbers that gives the
 * shown order. Filling looks up each column's field and adds up the footer sums once; after that a
 * cell is built on request, from the value through its column's formatter to the dressing
 * callback, and is not stored. Columns must be set before rows are filled, because setting them
 * drops the rows, and the per-column lists are sized from them. Sorting rearranges only the order
 * list, so the kept rows and the sums stay as they were.
 */
#include "SheetGridModel.h"

#include "core/common/GridExport.h"

#include <algorithm>

namespace quellix {

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Commas are dropped before the text is read as a number, so "1,234.50" counts as a figure and
// "A-12" does not. An empty text counts too, which keeps a blanked zero aligned like the rest of
// its column.
bool shownAsFigure(QString text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.remove(QLatin1Char(',')).toDouble(&ok);
    return ok;
}

bool isFigureType(int type) { return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong; }

} // namespace

SheetGridModel::SheetGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void SheetGridModel::SetColumns(const QList<SheetColumn> &columns, const QString &footerCaption, int captionColumn)
{
    beginResetModel();
    m_columns = columns;
    m_titleAlignment = QList<Qt::Alignment>(columns.size(), Qt::AlignCenter);
    m_footerCaption = footerCaption;
    m_captionColumn = captionColumn;
    // The field numbers and sums are held by column position, so rows filled for the old columns
    // cannot outlive them.
    forgetRows();
    endResetModel();
}

void SheetGridModel::SetColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void SheetGridModel::SetColumnHidden(int column, bool hidden)
{
    // Only the flag is kept: the column still counts in columnCount and no signal goes out, so
    // column numbers do not shift.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].hidden = hidden;
}

void SheetGridModel::Clear()
{
    beginResetModel();
    forgetRows();
    endResetModel();
}

// Changes the row count without telling the views, so it must run between beginResetModel and
// endResetModel, as both callers do.
void SheetGridModel::forgetRows()
{
    m_footer = false;
    m_order.clear();
    m_rows = SheetRows();
    m_fieldOf.clear();
    m_sums.clear();
}

void SheetGridModel::Fill(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order)
{
    beginResetModel();
    m_order = order;
    m_footer = footer;
    m_rows = rows;
    // One field number per column, in column order, so that drawing a cell needs no lookup by
    // name.
    m_fieldOf.clear();
    for (const SheetColumn &c : m_columns)
        m_fieldOf << rows.fieldIndex(c.field);
    // Sized for every column even without a footer, so a column number is always a valid index
    // here.
    m_sums = QList<double>(m_columns.size(), 0.0);
    if (footer) {
        // Only the summed columns need every row's value now; a field's
        // numbers are read typed, without a QVariant each.
        for (int col = 0; col < m_columns.size(); ++col) {
            const SheetColumn &c = m_columns[col];
            if (!c.sum)
                continue;
            const int field = m_fieldOf[col];
            double sum = 0;
            // Only the rows listed in the order are summed: with an order of {4, 0} the sum is
            // that of source rows 4 and 0, and a row listed twice counts twice.
            for (const std::size_t source : m_order)
                sum += c.value ? c.value(m_rows, source).toDouble() : m_rows.rows.number(source, field);
            m_sums[col] = sum;
        }
    }
    endResetModel();
}

std::size_t SheetGridModel::SourceRow(int row) const
{
    // The footer and rows out of range also give 0, which is the number of a real source row too,
    // so a caller has to check the row first.
    return row >= 0 && row < DataRowCount() ? m_order[std::size_t(row)] : 0;
}

// Checks no bounds: the row must be a data row, not the footer, or the read runs past the end of
// the order list.
QVariant SheetGridModel::valueAt(int row, int column) const
{
    const SheetColumn &c = m_columns[column];
    const std::size_t source = m_order[std::size_t(row)];
    return c.value ? c.value(m_rows, source) : m_rows.rows.value(source, m_fieldOf[column]);
}

bool SheetGridModel::checkedAt(int row, int column) const
{
    const QVariant v = valueAt(row, column);
    // Values other than booleans are read as numbers, so null or a text that is no number shows
    // unticked.
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0;
}

CellDress SheetGridModel::Cell(int row, int column) const
{
    CellDress cell;
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return cell;
    const SheetColumn &c = m_columns[column];
    // The bounds check above lets this row through only when there is a footer, since rowCount
    // counts it only then.
    if (row == DataRowCount()) {
        cell.text = column == m_captionColumn ? m_footerCaption : QString();
        // A sum replaces the caption when both fall in the same column.
        if (c.sum) {
            cell.text = c.sum(m_sums[column]);
            cell.alignment = kRight;
        }
        QFont bold;
        bold.setBold(true);
        cell.font = bold;
    } else if (isNumber(column)) {
        // The number is the place in the grid, not the source row, so it still runs from 1
        // downwards after a sort.
        cell.text = QString::number(row + 1);
        cell.alignment = kRight;
    } else {
        const QVariant value = valueAt(row, column);
        cell.text = c.show ? c.show(value) : value.toString();
        // Figures stand right, under each other's places; a code shown as
        // its text stays left.
        if (c.sum || (isFigureType(value.typeId()) && shownAsFigure(cell.text)))
            cell.alignment = kRight;
    }
    // The dressing comes last so that it can override the text, alignment and font chosen above,
    // in the footer as well.
    if (m_dress)
        m_dress(row, column, cell);
    return cell;
}

QString SheetGridModel::Title(int column) const
{
    return column >= 0 && column < m_columns.size() ? QString(m_columns[column].title).replace(QLatin1Char('|'), QLatin1Char('\n'))
                                                      : QString();
}

int SheetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : DataRowCount() + (m_footer ? 1 : 0);
}

int SheetGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// Reads `cell` only for the text and looks, and for the footer's export value. The other answers
// come from the rows and sums, which is why data can pass an empty dress for them.
QVariant SheetGridModel::roleData(const QModelIndex &index, int role, const CellDress &cell) const
{
    const int row = index.row(), column = index.column();
    const bool footer = row == DataRowCount();
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cell.alignment);
    case Qt::BackgroundRole:
        return cell.background.isValid() ? QVariant(cell.background) : QVariant();
    case Qt::ForegroundRole:
        return cell.foreground.isValid() ? QVariant(cell.foreground) : QVariant();
    case Qt::FontRole:
        return cell.font ? QVariant(*cell.font) : QVariant();
    case Qt::CheckStateRole:
        // An empty answer, unlike an unticked one, makes the view draw no box at all.
        if (footer || !m_columns[column].check)
            return {};
        return checkedAt(row, column) ? Qt::Checked : Qt::Unchecked;
    case GridExport::ValueRole: {
        // The export writes the figure or the date itself, not its text.
        const SheetColumn &c = m_columns[column];
        if (footer) {
            // A figure set by the dressing goes before the column's own sum.
            if (cell.value.isValid())
                return cell.value;
            return c.sum ? QVariant(m_sums[column]) : QVariant();
        }
        if (isNumber(column))
            return {};
        const QVariant value = valueAt(row, column);
        const int type = value.typeId();
        if (isFigureType(type) || type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QString)
            return value;
        return {};
    }
    default:
        return {};
    }
}

QVariant SheetGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return roleData(index, role, Cell(index.row(), index.column()));
    case GridExport::ValueRole:
        // The footer's figures may come with its dressing; a row's come
        // from the kept rows alone.
        if (index.row() == DataRowCount())
            return roleData(index, role, Cell(index.row(), index.column()));
        return roleData(index, role, CellDress());
    case Qt::CheckStateRole:
        return roleData(index, role, CellDress());
    default:
        return {};
    }
}

void SheetGridModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    // A view asks for every role of a cell at once: the cell is made once.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        for (QModelRoleData &d : roleDataSpan)
            d.clearData();
        return;
    }
    // The check role is answered along with the looks, while the export's value role is cleared
    // here and is answered by data alone.
    const CellDress cell = Cell(index.row(), index.column());
    for (QModelRoleData &d : roleDataSpan) {
        const int role = d.role();
        if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole || role == Qt::BackgroundRole
            || role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::CheckStateRole)
            d.setData(roleData(index, role, cell));
        else
            d.clearData();
    }
}

bool SheetGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkToggled || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || index.row() >= DataRowCount() || !m_columns[index.column()].check)
        return false;
    // The handler may fill the grid again, which resets the model and makes `index` stale, so
    // nothing may use it after this call. A partly checked state is passed on as unticked.
    m_checkToggled(index.row(), index.column(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags SheetGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The footer is read, never chosen.
    if (index.row() >= DataRowCount())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without a handler the box still shows its state but cannot be clicked.
    if (m_checkToggled && index.column() < m_columns.size() && m_columns[index.column()].check)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return {};
        // The rows are numbered; the totals row under them is not one of them.
        return m_footer && section == DataRowCount() ? QVariant(QString()) : QVariant(section + 1);
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return Title(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_titleAlignment.value(section, Qt::AlignCenter));
    return {};
}

bool SheetGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_columns[section].title = value.toString();
    else if (role == Qt::TextAlignmentRole)
        m_titleAlignment[section] = Qt::Alignment(value.toInt());
    else
        return false;
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

// Works out the new order from row positions, then moves the persistent indexes so that the
// selection and current cell follow their rows.
void SheetGridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_order.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int rows = DataRowCount();
    // Each row's value made once, not at every comparison.
    std::vector<QVariant> keys(static_cast<std::size_t>(rows));
    // A row number column sorts by present position: ascending changes nothing and descending
    // turns the rows round.
    for (int r = 0; r < rows; ++r)
        keys[std::size_t(r)] = isNumber(column) ? QVariant(r) : valueAt(r, column);
    std::vector<int> moved(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        moved[std::size_t(r)] = r;
    // The sort is stable, so rows with equal values keep their present order in both directions.
    std::stable_sort(moved.begin(), moved.end(), [&](int a, int b) {
        const QPartialOrdering o = QVariant::compare(keys[std::size_t(a)], keys[std::size_t(b)]);
        return order == Qt::AscendingOrder ? o == QPartialOrdering::Less : o == QPartialOrdering::Greater;
    });
    std::vector<std::size_t> sorted(m_order.size());
    std::vector<int> newRowOf(static_cast<std::size_t>(rows));
    // Builds the order and its inverse together. With an order of {7, 2, 5} and `moved` {1, 2, 0},
    // `sorted` becomes {2, 5, 7} and `newRowOf` {2, 0, 1}: the row that was first is now third.
    for (int r = 0; r < rows; ++r) {
        sorted[std::size_t(r)] = m_order[std::size_t(moved[std::size_t(r)])];
        newRowOf[std::size_t(moved[std::size_t(r)])] = r;
    }
    m_order = std::move(sorted);
    // Read after layoutAboutToBeChanged, because listeners may create persistent indexes in answer
    // to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // The footer lies past the data rows and has no entry in `newRowOf`, so its index is kept as
    // it is.
    for (const QModelIndex &i : before)
        after << (i.row() < rows ? index(newRowOf[std::size_t(i.row())], i.column()) : i);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace quellix
