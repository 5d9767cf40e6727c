#include "SheetGrid.h"

#include "core/common/GridExport.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/data/MemTable.h"
#include "core/widgets/GridPrint.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>

namespace quellix {

namespace {

QString trimmedNumber(double v, int decimals)
{
    QString text = QString::number(v, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

bool shownAsFigure(QString text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.remove(QLatin1Char(',')).toDouble(&ok);
    return ok;
}

} // namespace

SheetGrid::SheetGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
}

QString SheetGrid::Money(const QVariant &v)
{
    if (v.isNull() || qAbs(v.toDouble()) < 0.005)
        return QString();
    return trimmedNumber(v.toDouble(), 2);
}

QString SheetGrid::MoneySum(double v) { return Money(QVariant(v)); }

QString SheetGrid::Count(const QVariant &v)
{
    if (v.isNull() || qRound64(v.toDouble()) == 0)
        return QString();
    return QString::number(qRound64(v.toDouble()));
}

QString SheetGrid::CountSum(double v) { return Count(QVariant(v)); }

void SheetGrid::SetColumns(const QList<Column> &columns, const QString &footerCaption, int captionColumn)
{
    m_columns = columns;
    m_footerCaption = footerCaption;
    m_captionColumn = captionColumn;
    setColumnCount(int(columns.size()));
    QStringList titles;
    // "band|column" titles show the bands above the column's own title.
    for (const Column &c : columns)
        titles << QString(c.title).replace(QLatin1Char('|'), QLatin1Char('\n'));
    setHorizontalHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, columns[i].hidden);
    Clear();
    resizeColumnsToContents();
    followFrozenColumns();
}

void SheetGrid::SetColumnHidden(const QString &field, bool hidden)
{
    const int c = ColumnOf(field);
    if (c < 0)
        return;
    m_columns[c].hidden = hidden;
    setColumnHidden(c, hidden);
    followFrozenColumns();
}

void SheetGrid::SetColumnTitle(const QString &field, const QString &title)
{
    const int c = ColumnOf(field);
    if (c < 0)
        return;
    m_columns[c].title = title;
    setHorizontalHeaderItem(c, new QTableWidgetItem(QString(title).replace(QLatin1Char('|'), QLatin1Char('\n'))));
}

void SheetGrid::Clear()
{
    setRowCount(0);
    m_dataRows = 0;
    m_footer = false;
    m_order.clear();
    m_rows = SheetRows();
    m_fieldOf.clear();
    m_made.clear();
}

int SheetGrid::ColumnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return i;
    return -1;
}

void SheetGrid::Fill(const SheetRows &rows, bool footer)
{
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
        for (const Column &c : m_columns)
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

void SheetGrid::SetCellDress(std::function<void(int, int, QTableWidgetItem &)> dress) { m_dress = std::move(dress); }

void SheetGrid::FillRows(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order)
{
    Clear();
    for (const std::size_t i : order)
        m_order << i;
    m_dataRows = int(m_order.size());
    m_footer = footer;
    m_rows = rows;
    for (const Column &c : m_columns)
        m_fieldOf << rows.fieldIndex(c.field);
    m_made.assign(std::size_t(m_dataRows), false);
    setUpdatesEnabled(false);
    setRowCount(m_dataRows + (footer ? 1 : 0));
    if (footer) {
        // Only the summed columns need every row's value now.
        QList<double> sums(m_columns.size(), 0.0);
        for (int col = 0; col < m_columns.size(); ++col) {
            const Column &c = m_columns[col];
            if (!c.sum)
                continue;
            // A field's numbers are read typed, without a QVariant each.
            const int field = m_fieldOf[col];
            for (int row = 0; row < m_dataRows; ++row) {
                const std::size_t source = m_order[row];
                sums[col] += c.value ? c.value(m_rows, source).toDouble() : m_rows.rows.number(source, field);
            }
        }
        QFont bold = font();
        bold.setBold(true);
        for (int col = 0; col < m_columns.size(); ++col) {
            const Column &c = m_columns[col];
            QString text = col == m_captionColumn ? m_footerCaption : QString();
            if (c.sum)
                text = c.sum(sums[col]);
            auto *item = new QTableWidgetItem(text);
            item->setFont(bold);
            if (c.sum)
                item->setData(GridExport::ValueRole, sums[col]);
            item->setFlags(Qt::ItemIsEnabled);
            if (c.sum)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (m_dress)
                m_dress(m_dataRows, col, *item);
            setItem(m_dataRows, col, item);
        }
    }
    // A grid the user may sort holds every cell, as the view sorts them.
    makeRows(0, isSortingEnabled() ? m_dataRows - 1 : std::min(m_dataRows, kRowsMadeAtOnce) - 1);
    resizeColumnsToContents();
    followFrozenColumns();
    setUpdatesEnabled(true);
}

void SheetGrid::makeRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_dataRows - 1);
    for (int row = first; row <= last; ++row) {
        if (m_made[std::size_t(row)])
            continue;
        m_made[std::size_t(row)] = true;
        const std::size_t source = m_order[row];
        for (int col = 0; col < m_columns.size(); ++col) {
            const Column &c = m_columns[col];
            if (c.field.isEmpty() && !c.value) {
                auto *number = new QTableWidgetItem(QString::number(row + 1));
                number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (m_dress)
                    m_dress(row, col, *number);
                setItem(row, col, number);
                continue;
            }
            const QVariant value = c.value ? c.value(m_rows, source)
                                      : m_rows.rows.value(source, m_fieldOf[col]);
            auto *item = new QTableWidgetItem(c.show ? c.show(value) : value.toString());
            // Figures stand right, under each other's places; a code shown
            // as its text stays left.
            const int type = value.typeId();
            const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
            if (c.sum || (number && shownAsFigure(item->text())))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The export writes the figure or the date itself, not its text.
            if (number || type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QString)
                item->setData(GridExport::ValueRole, value);
            if (m_dress)
                m_dress(row, col, *item);
            setItem(row, col, item);
        }
    }
}

void SheetGrid::MakeAllRows() { makeRows(0, m_dataRows - 1); }

void SheetGrid::FitColumnsToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (row < m_dataRows)
        makeRows(row, row);
    for (int col = 0; col < columnCount(); ++col) {
        if (isColumnHidden(col))
            continue;
        const int width = sizeHintForIndex(model()->index(row, col)).width() + (showGrid() ? 1 : 0);
        if (width > columnWidth(col))
            setColumnWidth(col, width);
    }
}

void SheetGrid::SetFrozenColumns(int count)
{
    m_frozenCount = std::max(0, count);
    if (m_frozenCount > 0 && !m_frozen)
        makeFrozenView();
    followFrozenColumns();
}

void SheetGrid::makeFrozenView()
{
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(objectName() + QStringLiteral("_Frozen"));
    m_frozen->setModel(model());
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(verticalScrollMode());
    m_frozen->setFrameShape(QFrame::NoFrame);
    viewport()->stackUnder(m_frozen);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_frozenCount) {
            m_frozen->setColumnWidth(column, size);
            placeFrozenView();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    // A click on a frozen title sorts as one on the grid's own would.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!isSortingEnabled())
            return;
        const QHeaderView *header = horizontalHeader();
        const Qt::SortOrder order = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sortByColumn(column, order);
    });
}

void SheetGrid::followFrozenColumns()
{
    if (!m_frozen)
        return;
    m_frozen->setVisible(m_frozenCount > 0);
    if (m_frozenCount == 0)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        m_frozen->setColumnHidden(c, c >= m_frozenCount || isColumnHidden(c));
        if (c < m_frozenCount)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int r = 0; r < rowCount(); ++r)
        if (m_frozen->rowHeight(r) != rowHeight(r))
            m_frozen->setRowHeight(r, rowHeight(r));
    placeFrozenView();
}

void SheetGrid::placeFrozenView()
{
    if (!m_frozen || m_frozenCount == 0)
        return;
    int width = 0;
    for (int c = 0; c < std::min(m_frozenCount, columnCount()); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(verticalHeader()->isVisible() ? verticalHeader()->width() + frameWidth() : frameWidth(),
                          frameWidth(), width + (showGrid() ? 1 : 0),
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void SheetGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    placeFrozenView();
}

void SheetGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    placeFrozenView();
}

void SheetGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A frozen cell is always in view; scrolling to it would hide the
    // columns beside it under the frozen ones.
    if (index.column() >= m_frozenCount)
        QTableWidget::scrollTo(index, hint);
}

void SheetGrid::paintEvent(QPaintEvent *event)
{
    // The rows coming into view get their cells before they are drawn.
    if (m_dataRows > 0) {
        const int first = rowAt(event->rect().top());
        int last = rowAt(event->rect().bottom());
        if (last < 0)
            last = m_dataRows - 1;
        if (first >= 0)
            makeRows(first, last);
    }
    QTableWidget::paintEvent(event);
}

QString SheetGrid::CellText(int row, const QString &field) const
{
    if (row >= 0 && row < m_dataRows)
        const_cast<SheetGrid *>(this)->makeRows(row, row);
    const int c = ColumnOf(field);
    const QTableWidgetItem *cell = c >= 0 && row < m_dataRows ? item(row, c) : nullptr;
    return cell ? cell->text() : QString();
}

QString SheetGrid::FooterText(const QString &field) const
{
    const int c = ColumnOf(field);
    const QTableWidgetItem *cell = c >= 0 && m_footer ? item(m_dataRows, c) : nullptr;
    return cell ? cell->text() : QString();
}

QString SheetGrid::CellText(int row, int column) const
{
    if (row >= 0 && row < m_dataRows)
        const_cast<SheetGrid *>(this)->makeRows(row, row);
    const QTableWidgetItem *cell = row < m_dataRows ? item(row, column) : nullptr;
    return cell ? cell->text() : QString();
}

QString SheetGrid::FooterText(int column) const
{
    const QTableWidgetItem *cell = m_footer ? item(m_dataRows, column) : nullptr;
    return cell ? cell->text() : QString();
}

void SheetGrid::PrintSheet(const QString &title, const QStringList &lines)
{
    MakeAllRows();
    const QString heading = lines.isEmpty() ? title : title + QStringLiteral("  ") + lines.join(QStringLiteral("  "));
    if (GridPrint::ShowPreview)
        GridPrint::ShowPreview(this, [this, heading](QPrinter &printer) { PrintTo(printer, heading); });
}

GridPrint::Layout SheetGrid::PrintTo(QPrinter &printer, const QString &heading)
{
    MakeAllRows();
    return GridPrint::Print(this, heading, printer, {}, std::max(1, m_frozenCount));
}

void SheetGrid::ExportSheet()
{
    MakeAllRows();
    TGridExportDlg::ExportGrid(this);
}

} // namespace quellix
