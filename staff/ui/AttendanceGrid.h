#pragma once

#include <QString>

class QTableWidget;
class QWidget;

namespace quellix {

// The day grids of the attendance screens: a cell's text carries its marks
// ("\r" and "\n") as the data layer writes them, and is shown here without
// them, coloured by what they mean.
class AttendanceGrid
{
public:
    enum class Marks {
        GreyDefault,      // "\r" first: a value taken from defaults, in grey
        GreyDefaultRest,  // the same, and "\n" first: a rest day, on green
        SheetOutcome,     // "\r" anywhere: deducted, in red; "\n" anywhere: not scheduled, on green
    };

    AttendanceGrid() = delete;

    static QTableWidget *Make(QWidget *parent);
    // Sets the cell's text and colours; the cell is created when missing.
    static void SetCell(QTableWidget *grid, int row, int column, const QString &marked, Marks marks);
    // Two-line or three-line column titles ("dd|周|班次" becomes three lines).
    static QString Title(const QString &piped);
};

} // namespace quellix
