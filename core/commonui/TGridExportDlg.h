#pragma once

#include "core/common/GridExport.h"

#include <QList>
#include <QString>

#include <functional>

class QFileDialog;
class QTableView;
class QWidget;

namespace quellix {

// "Export" of every list grid: asks where and in which format, writes every
// row with the columns the grid shows, in the order it shows them, and says
// when it is done. Export failures reach the caller as exceptions.
class TGridExportDlg
{
public:
    TGridExportDlg() = delete;

    // Nothing for a null grid or a cancelled dialog. `footer` is the totals
    // row the grid shows under its rows, by the model's columns.
    static void ExportGrid(QTableView *grid, const QList<GridExport::FooterCell> &footer = {});

    // The save dialog: answers the chosen name and the filter index (1-4),
    // or an empty name when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, int &filterIndex)> ChooseExportFile;
    // The program's own file dialog, in its words: its list's titles, kinds
    // and dates in Chinese, whatever the system's locale.
    static void ShapeFileDialog(QFileDialog &dialog);
};

} // namespace quellix
