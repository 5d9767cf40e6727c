/*
 * Shows rows of data in a read-only table and keeps its view state in step with its model. Both
 * Fill methods end in FillRows, which refills the model, fits the columns and then updates the
 * frozen columns. The frozen part exists only once it has been asked for, so each use of it is
 * guarded, and it has to be told after changes to columns or sizes. Printing and exporting read
 * the grid as it stands.
 */
#include "SheetGrid.h"

#include "core/common/GridExport.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/data/MemTable.h"
#include "core/widgets/FrozenColumns.h"
#include "core/widgets/GridPrint.h"

#include <QHeaderView>
#include <QPrinter>
#include <QScrollBar>

#include <utility>

namespace quellix {

namespace {

QString trimmedNumber(double v, int decimals)
{
    QString text = QString::number(v, 'f', decimals);
    // Zeros are cut only behind a decimal point, so "100" keeps its own: "12.50" becomes "12.5"
    // and "3.00" becomes "3". A tiny negative value would end as "-0" and is shown as "0".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace

SheetGrid::SheetGrid(QWidget *parent) : QTableView(parent), m_model(new SheetGridModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    // Filled again, the grid has no current cell: those who follow it hear so.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_currentBeforeReset = {currentIndex().row(), currentIndex().column()};
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The position was noted before the reset because the index is gone afterwards, and a
        // reset clears it without a call to currentChanged. Taking it out puts -1 back, so a reset
        // with no current cell signals nothing.
        const auto [row, column] = std::exchange(m_currentBeforeReset, {-1, -1});
        if (row >= 0)
            emit currentCellChanged(-1, -1, row, column);
    });
}

QString SheetGrid::Money(const QVariant &v)
{
    // Below half a cent the amount would round to zero, and zero shows as an empty cell: 0.004
    // gives nothing, -12.50 gives "-12.5".
    if (v.isNull() || qAbs(v.toDouble()) < 0.005)
        return QString();
    return trimmedNumber(v.toDouble(), 2);
}

QString SheetGrid::MoneySum(double v) { return Money(QVariant(v)); }

QString SheetGrid::Count(const QVariant &v)
{
    // Tested after rounding, so 0.4 shows as empty and 2.6 as "3".
    if (v.isNull() || qRound64(v.toDouble()) == 0)
        return QString();
    return QString::number(qRound64(v.toDouble()));
}

QString SheetGrid::CountSum(double v) { return Count(QVariant(v)); }

void SheetGrid::SetColumns(const QList<Column> &columns, const QString &footerCaption, int captionColumn)
{
    // The model comes first, since the view can hide only columns that exist. The flag is then set
    // for every column, shown ones too, which brings back those hidden under an earlier column
    // list.
    m_model->SetColumns(columns, footerCaption, captionColumn);
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, columns[i].hidden);
    resizeColumnsToContents();
    followFrozenColumns();
}

void SheetGrid::SetColumnHidden(const QString &field, bool hidden)
{
    const int c = ColumnOf(field);
    if (c < 0)
        return;
    // The hidden state is kept twice, in the model's column list and in the view, and both must
    // change together.
    m_model->SetColumnHidden(c, hidden);
    setColumnHidden(c, hidden);
    followFrozenColumns();
}

void SheetGrid::SetColumnTitle(const QString &field, const QString &title)
{
    m_model->SetColumnTitle(ColumnOf(field), title);
}

void SheetGrid::SetColumnTitleAlignment(int column, Qt::Alignment alignment)
{
    m_model->setHeaderData(column, Qt::Horizontal, int(alignment), Qt::TextAlignmentRole);
}

void SheetGrid::Clear() { m_model->Clear(); }

int SheetGrid::ColumnOf(const QString &field) const
{
    const QList<Column> &columns = m_model->Columns();
    // Compares with case and takes the first match; -1 means there is no such field.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field == field)
            return i;
    return -1;
}

void SheetGrid::Fill(const SheetRows &rows, bool footer)
{
    // A plain fill is FillRows in the given order: three rows give 0, 1, 2.
    std::vector<std::size_t> all(rows.rows.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    FillRows(rows, footer, all);
}

void SheetGrid::Fill(const MemTable &table, bool footer)
{
    // The table finds its fields case-blind; the columns keep their own
    // spelling of a name.
    SheetRows rows;
    for (int f = 0; f < table.fieldCount(); ++f) {
        QString name = table.field(f).name;
        // A table field "amount" takes the name "Amount" when a column is spelled so, since
        // ColumnOf compares with case. A field without a column keeps its own name.
        for (const Column &c : m_model->Columns())
            if (c.field.compare(name, Qt::CaseInsensitive) == 0)
                name = c.field;
        rows.fields << name;
    }
    rows.rows.reserve(std::size_t(table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        QVariantList row;
        row.reserve(rows.fields.size());
        for (int f = 0; f < table.fieldCount(); ++f)
            row << table.valueAt(r, f);
        rows.rows.push_back(std::move(row));
    }
    Fill(rows, footer);
}

void SheetGrid::SetCellDress(std::function<void(int, int, CellDress &)> dress) { m_model->SetDress(std::move(dress)); }

void SheetGrid::SetCheckToggled(std::function<void(int, int, bool)> toggled)
{
    m_model->SetCheckToggled(std::move(toggled));
}

void SheetGrid::FillRows(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order)
{
    // Painting is held back so the new rows, the fitted widths and the frozen columns appear in
    // one step. The frozen columns follow last because they take over the widths just set.
    setUpdatesEnabled(false);
    m_model->Fill(rows, footer, order);
    // The columns fit the first rows (the view reads a bounded number).
    resizeColumnsToContents();
    followFrozenColumns();
    setUpdatesEnabled(true);
}

void SheetGrid::FitColumnsToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    for (int col = 0; col < columnCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        // The size hint does not count the grid line, so one pixel is added while lines are shown.
        // Columns only grow: a hint of 80 needs 81 and leaves a column of 100 as it is.
        const int width = sizeHintForIndex(model()->index(row, col)).width() + (showGrid() ? 1 : 0);
        if (width > columnWidth(col))
            setColumnWidth(col, width);
    }
}

void SheetGrid::setCurrentCell(int row, int column)
{
    const QModelIndex index = model()->index(row, column);
    // A row or column outside the model clears the current cell.
    if (!index.isValid()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // The selection model does not know the view's row selection, so the whole row has to be asked
    // for here.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SheetGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class goes first, so listeners find the view already up to date. An invalid index
    // reports -1 for row and column, and a move within one row is signalled too.
    QTableView::currentChanged(current, previous);
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

void SheetGrid::SetFrozenColumns(int count)
{
    // The class name is written in full because the method FrozenColumns hides it here. Once made,
    // the object is kept, and a count of 0 only switches it off.
    if (!m_frozen && count > 0)
        m_frozen = new quellix::FrozenColumns(this);
    if (m_frozen)
        m_frozen->SetCount(count);
}

int SheetGrid::FrozenColumns() const { return m_frozen ? m_frozen->Count() : 0; }

QTableView *SheetGrid::FrozenView() const { return m_frozen ? m_frozen->View() : nullptr; }

void SheetGrid::followFrozenColumns()
{
    if (m_frozen)
        m_frozen->Follow();
}

void SheetGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_frozen)
        m_frozen->Place();
}

void SheetGrid::updateGeometries()
{
    // The scroll bars and headers are laid out first; the frozen view is placed by the result.
    // This also runs when no resize took place, for instance after a header changed its size.
    QTableView::updateGeometries();
    if (m_frozen)
        m_frozen->Place();
}

void SheetGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A frozen cell is always in view; scrolling to it would hide the
    // columns beside it under the frozen ones.
    if (index.column() >= FrozenColumns())
        QTableView::scrollTo(index, hint);
}

QString SheetGrid::CellText(int row, const QString &field) const { return CellText(row, ColumnOf(field)); }

QString SheetGrid::FooterText(const QString &field) const { return FooterText(ColumnOf(field)); }

QString SheetGrid::CellText(int row, int column) const
{
    // The footer is not a data row, so asking for its row here gives an empty text.
    return row >= 0 && row < DataRowCount() ? m_model->Cell(row, column).text : QString();
}

QString SheetGrid::FooterText(int column) const
{
    // The footer stands right after the data: with five data rows it is the model's row 5.
    return HasFooter() ? m_model->Cell(DataRowCount(), column).text : QString();
}

void SheetGrid::PrintSheet(const QString &title, const QStringList &lines)
{
    const QString heading = lines.isEmpty() ? title : title + QStringLiteral("  ") + lines.join(QStringLiteral("  "));
    // The heading is captured by value and the rows are read when the preview asks, so each
    // repaint prints the grid as it is then. An empty ShowPreview means nothing is shown.
    if (GridPrint::ShowPreview)
        GridPrint::ShowPreview(this, [this, heading](QPrinter &printer) { PrintTo(printer, heading); });
}

GridPrint::Layout SheetGrid::PrintTo(QPrinter &printer, const QString &heading)
{
    // No footer is passed, as the grid keeps its own in the model. At least one column is repeated
    // on split pages: none frozen gives 1, three frozen give 3.
    return GridPrint::Print(this, heading, printer, {}, std::max(1, FrozenColumns()));
}

void SheetGrid::ExportSheet()
{
    TGridExportDlg::ExportGrid(this);
}

} // namespace quellix
