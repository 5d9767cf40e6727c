#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace quellix {

// The read-only grids of the transfer windows: whole-row selection, the
// captions given ("a|b" stands for a two-level caption), numbers "#.##".
class TransferGrid
{
public:
    TransferGrid() = delete;

    static QTableWidget *Make(QWidget *parent, const QStringList &captions);
    // Sets the row's cells, read-only.
    static void SetRow(QTableWidget *grid, int row, const QStringList &texts);
    // "#.##": no trailing zeros, blank for 0.
    static QString Number(double value);
    static QString Money(double value) { return Number(value); }
};

} // namespace quellix
