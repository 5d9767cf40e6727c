#include "SheetGrid.h"

#include "core/commonui/TGridExportDlg.h"
#include "core/data/MemTable.h"
#include "core/widgets/GridPrint.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPrinter>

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
}

void SheetGrid::SetColumnHidden(const QString &field, bool hidden)
{
    const int c = ColumnOf(field);
    if (c < 0)
        return;
    m_columns[c].hidden = hidden;
    setColumnHidden(c, hidden);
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
        GridPrint::ShowPreview(this, [this, heading](QPrinter &printer) { GridPrint::Print(this, heading, printer); });
}

void SheetGrid::ExportSheet()
{
    MakeAllRows();
    TGridExportDlg::ExportGrid(this);
}

} // namespace quellix
