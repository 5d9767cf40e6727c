#pragma once

#include "core/widgets/BandedHeader.h"

#include <QTableWidget>

namespace quellix {

// The wage sheet's titles: bands over their columns.
using WageGridHeader = BandedHeader;

// The wage sheet's grid: the titles above, Enter moving on like Tab (in a
// cell being edited too), and the columns fitted by a double click on a
// title border.
class WageGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit WageGrid(QWidget *parent = nullptr);

    // Sets the titles ("band|title" for a banded one).
    void SetTitles(const QStringList &titles);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace quellix
