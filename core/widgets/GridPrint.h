#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QTableView;
class QWidget;

namespace quellix {

// Preview and print of a list grid: a title over a table of the columns the
// grid shows, in the order it shows them, with the footer line when the
// list has one.
class GridPrint
{
public:
    GridPrint() = delete;

    // The page as HTML (what is printed).
    static QString Html(const QTableView *grid, const QString &title, const QStringList &footer = {});
    static void Print(const QTableView *grid, const QString &title, QPrinter &printer, const QStringList &footer = {});

    // The preview window and the print dialog; tests replace them.
    static std::function<void(QWidget *parent, const std::function<void(QPrinter &)> &paint)> ShowPreview;
    static std::function<bool(QWidget *parent, QPrinter &printer)> ChoosePrinter;
};

} // namespace quellix
