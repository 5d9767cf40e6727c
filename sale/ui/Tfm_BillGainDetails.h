#pragma once

#include "sale/SaleEntryLines.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace quellix {

// The read-only view of the commission of every serving employee of the
// bill ("服务项目(销售产品)员工提成明细"); the rows of one bill line share a
// colour so neighbouring lines stand apart.
class Tfm_BillGainDetails : public QDialog
{
    Q_OBJECT

public:
    Tfm_BillGainDetails(const std::vector<SaleEntryLines::GainDetail> &details, bool showBeforeCost,
                        bool showTotalRate, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QLabel *Footer() const { return m_footer; }

    static void Execute(const std::vector<SaleEntryLines::GainDetail> &details, bool showBeforeCost,
                        bool showTotalRate, QWidget *parent = nullptr);

private:
    QTableWidget *m_grid = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace quellix
