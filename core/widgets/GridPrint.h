#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QTableView;
class QWidget;

namespace quellix {

// Preview and print of a list grid: a title over a table of the columns the
// grid shows, in the order it shows them, with the footer line when the
// list has one. The page is laid out for reading: each column as wide as
// its contents (a figure or a date is never broken), landscape when the
// sheet does not fit across a portrait page, a sheet too wide even then
// split over pages that repeat its leading columns, and every page with the
// title, the column titles and its number.
class GridPrint
{
public:
    GridPrint() = delete;

    // What is printed of a grid: the shown rows and columns as the grid
    // shows them (the footer is a last row).
    struct Sheet
    {
        // "band\ncolumn" titles.
        QStringList titles;
        QList<QStringList> rows;
        // Per row and column: the cell stands right (a figure).
        QList<QList<bool>> right;
        // Rows printed bold (a total line).
        QList<bool> bold;
        // Columns repeated on every page of a sheet split across pages.
        int leadingColumns = 1;
    };

    // How a sheet was laid out on the printer (tests read it).
    struct Layout
    {
        bool landscape = false;
        int pages = 0;
        // The columns on each page across, leading ones included.
        QList<QList<int>> columnsAcross;
        // The rows on each page down (first, count).
        QList<QPair<int, int>> rowsDown;
    };

    static Sheet SheetOf(const QTableView *grid, const QStringList &footer = {}, int leadingColumns = 1);

    // The page as HTML (the grid's cells as a table).
    static QString Html(const QTableView *grid, const QString &title, const QStringList &footer = {});
    static Layout Print(const QTableView *grid, const QString &title, QPrinter &printer, const QStringList &footer = {},
                        int leadingColumns = 1);
    // A portrait printer turns landscape when the sheet is too wide for it.
    static Layout PrintSheet(const Sheet &sheet, const QString &title, QPrinter &printer);

    // The preview window and the print dialog; tests replace them.
    static std::function<void(QWidget *parent, const std::function<void(QPrinter &)> &paint)> ShowPreview;
    static std::function<bool(QWidget *parent, QPrinter &printer)> ChoosePrinter;
};

} // namespace quellix
