#pragma once

#include <QTableWidget>

namespace quellix {

// The read-only, whole-row grid of the cashier's item pickers. The picker
// keeps the keyboard: the grid moves only when the picker passes it ↑ or ↓.
class SaleItemPickGrid : public QTableWidget
{
    Q_OBJECT

public:
    SaleItemPickGrid(const QStringList &titles, int stretchColumn, QWidget *parent = nullptr);

    // Moves one row for ↑ and ↓; false for any other key.
    bool Step(int key);
    void SetPrice(int row, int column, double price);
};

} // namespace quellix
