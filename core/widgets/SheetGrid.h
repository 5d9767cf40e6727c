#pragma once

#include "core/data/SheetRows.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGridModel.h"

#include <QStringList>
#include <QTableView>

#include <functional>

namespace quellix {

class FrozenColumns;
class MemTable;

// The read-only grid of a sheet or a list of totals: titles with their bands
// ("A|B"), cells formatted per column, an optional footer line of sums,
// printed and exported as every list grid is. The grid keeps the rows and
// their order and makes a cell's text and looks only when it is drawn, read,
// printed or exported, so a year of bills opens in the time of one screen.
class SheetGrid : public QTableView
{
    Q_OBJECT
public:
    using Column = SheetColumn;

    explicit SheetGrid(QWidget *parent = nullptr);

    // The footer line shows `footerCaption` in `captionColumn` (none: -1).
    void SetColumns(const QList<Column> &columns, const QString &footerCaption = QString(), int captionColumn = 0);
    // Shows every row of `rows`.
    void Fill(const SheetRows &rows, bool footer);
    // Shows the table's rows (those its filter passes), in its order.
    void Fill(const MemTable &table, bool footer);
    // Shows the given rows of `rows` in that order (none when empty).
    void FillRows(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order);
    // Called on every cell as it is drawn, read, printed or exported (grid
    // row, column; the footer is the row after the data), so a sheet can
    // align, colour or retitle cells. Set it before filling.
    void SetCellDress(std::function<void(int row, int column, CellDress &cell)> dress);
    // With a handler, the check columns can be ticked; the handler keeps the
    // change and fills the grid again.
    void SetCheckToggled(std::function<void(int row, int column, bool checked)> toggled);
    // Widens the columns to the cells of one row, which fitting to the
    // contents may not reach in a long sheet (a total row at its end).
    void FitColumnsToRow(int row);
    void Clear();
    void SetColumnHidden(const QString &field, bool hidden);
    void SetColumnTitle(const QString &field, const QString &title);
    // The title of a column as its header shows it (bands on lines of their own).
    QString ColumnTitle(int column) const { return m_model->Title(column); }
    void SetColumnTitleAlignment(int column, Qt::Alignment alignment);
    // The first `count` shown columns (a sheet's code and name) stay in view
    // while the others scroll under them; 0 lets every column scroll. A
    // printed sheet split across pages repeats them on every page.
    void SetFrozenColumns(int count);
    int FrozenColumns() const;
    // The view over the frozen columns (none while nothing is frozen).
    QTableView *FrozenView() const;
    SheetGridModel *Model() const { return m_model; }

    int DataRowCount() const { return m_model->DataRowCount(); }
    bool HasFooter() const { return m_model->HasFooter(); }
    int ColumnOf(const QString &field) const;
    QString CellText(int row, const QString &field) const;
    QString FooterText(const QString &field) const;
    QString CellText(int row, int column) const;
    QString FooterText(int column) const;
    // The cell as it shows: text, alignment, colours and font.
    CellDress Cell(int row, int column) const { return m_model->Cell(row, column); }
    // The source row shown at a grid row.
    std::size_t SourceRow(int row) const { return m_model->SourceRow(row); }

    // The rows and columns as a table of cells reads them (the footer is a
    // last row), and the current cell.
    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int column);

    // The page title and the lines above the grid; the preview and printer
    // choice are the shared grid printer's.
    void PrintSheet(const QString &title, const QStringList &lines = {});
    // Every row under `heading` on `printer`; a sheet split across pages
    // repeats the frozen columns, or the first one when none is frozen.
    GridPrint::Layout PrintTo(QPrinter &printer, const QString &heading);
    void ExportSheet();

    // "#.##": at most two decimals, nothing for zero or null.
    static QString Money(const QVariant &v);
    static QString MoneySum(double v);
    // "#": a whole number, nothing for zero or null.
    static QString Count(const QVariant &v);
    static QString CountSum(double v);

signals:
    // The current cell moved (-1 when there is none).
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void followFrozenColumns();

    SheetGridModel *m_model = nullptr;
    quellix::FrozenColumns *m_frozen = nullptr;
    // The current cell (row, column) while the model is filled again.
    std::pair<int, int> m_currentBeforeReset{-1, -1};
};

} // namespace quellix
