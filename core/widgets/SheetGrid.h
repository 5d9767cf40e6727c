#pragma once

#include "core/data/SheetRows.h"
#include "core/widgets/GridPrint.h"

#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace quellix {

class MemTable;

// The read-only grid of a sheet or a list of totals: titles with their bands
// ("A|B"), cells formatted per column, an optional footer line of sums,
// printed and exported as every list grid is. A long sheet (a year of bills)
// makes the cells of its first rows at once and the others as they come into
// view, so it opens in the time of one screen; printing and export make every
// row first.
class SheetGrid : public QTableWidget
{
    Q_OBJECT
public:
    struct Column
    {
        // Empty (and no `value`): the row number.
        QString field;
        QString title;
        // Shows a cell; none: the value as text.
        std::function<QString(const QVariant &)> show;
        // Shows the column's sum in the footer; none: no sum.
        std::function<QString(double)> sum;
        bool hidden = false;
        // The value of a row when it is not the field's (derived cells).
        std::function<QVariant(const SheetRows &, std::size_t)> value;
    };

    explicit SheetGrid(QWidget *parent = nullptr);

    // The footer line shows `footerCaption` in `captionColumn` (none: -1).
    void SetColumns(const QList<Column> &columns, const QString &footerCaption = QString(), int captionColumn = 0);
    // Shows every row of `rows`.
    void Fill(const SheetRows &rows, bool footer);
    // Shows the table's rows (those its filter passes), in its order.
    void Fill(const MemTable &table, bool footer);
    // Shows the given rows of `rows` in that order (none when empty).
    void FillRows(const SheetRows &rows, bool footer, const std::vector<std::size_t> &order);
    // Called on every cell when it is made (grid row, column; the footer is
    // the row after the data), so a sheet can align or colour cells that are
    // made only when shown. Set it before filling.
    void SetCellDress(std::function<void(int row, int column, QTableWidgetItem &cell)> dress);
    // Makes the cells of every row (printing and export read them all).
    void MakeAllRows();
    // Widens the columns to the cells of one row, which fitting to the
    // contents may not reach in a long sheet (a total row at its end).
    void FitColumnsToRow(int row);
    // The rows made at once when a sheet is filled; the rest on sight.
    static constexpr int kRowsMadeAtOnce = 1000;
    void Clear();
    void SetColumnHidden(const QString &field, bool hidden);
    void SetColumnTitle(const QString &field, const QString &title);
    // The first `count` shown columns (a sheet's code and name) stay in view
    // while the others scroll under them; 0 lets every column scroll. A
    // printed sheet split across pages repeats them on every page.
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return m_frozenCount; }
    // The view over the frozen columns (none while nothing is frozen).
    QTableView *FrozenView() const { return m_frozenCount > 0 ? m_frozen : nullptr; }

    int DataRowCount() const { return m_dataRows; }
    bool HasFooter() const { return m_footer; }
    int ColumnOf(const QString &field) const;
    QString CellText(int row, const QString &field) const;
    QString FooterText(const QString &field) const;
    QString CellText(int row, int column) const;
    QString FooterText(int column) const;
    // The source row shown at a grid row.
    std::size_t SourceRow(int row) const { return m_order.value(row); }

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void makeRows(int first, int last);
    void makeFrozenView();
    // The frozen view's columns, sizes and place follow the grid's.
    void followFrozenColumns();
    void placeFrozenView();

    QList<Column> m_columns;
    QString m_footerCaption;
    int m_captionColumn = 0;
    int m_dataRows = 0;
    bool m_footer = false;
    QList<std::size_t> m_order;
    // The rows shown, kept to make their cells on sight.
    SheetRows m_rows;
    QList<int> m_fieldOf;
    std::vector<bool> m_made;
    std::function<void(int, int, QTableWidgetItem &)> m_dress;
    // A second view over the same model and selection, laid over the
    // grid's left edge, scrolled down with it.
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
};

} // namespace quellix
