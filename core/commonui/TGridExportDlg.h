#pragma once

#include <QString>

#include <functional>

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

    // Nothing for a null grid or a cancelled dialog.
    static void ExportGrid(QTableView *grid);

    // The save dialog: answers the chosen name and the filter index (1-4),
    // or an empty name when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, int &filterIndex)> ChooseExportFile;
};

} // namespace quellix
