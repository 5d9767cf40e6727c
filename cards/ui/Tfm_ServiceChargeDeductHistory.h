/*
 * Declares a dialog that joins a date range panel, a totals grid, a fetch button and a count label
 * around one in-memory row table. It can be built directly or run through the static entry, and
 * the accessors expose its widgets.
 */
#pragma once

#include "ServiceChargeFormServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quellix {

class CardTotalsGrid;
class Tfrm_DateRangePanel;

// "会员卡服务费扣费查询": the service charges this shop made, over a
// period of business dates, with their sum.
class Tfm_ServiceChargeDeductHistory : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_ServiceChargeDeductHistory(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    static void ShowDeductHistory(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    void FetchData();

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    CardTotalsGrid *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }
    QLabel *CountLabel() const { return m_count; }

private:
    void CloseResult();

    // Held by value, so the dialog keeps its own copy of the bundle; whatever that copy points to
    // must still outlive the dialog.
    ServiceChargeFormServices m_s;
    MemTable m_rows;
    Tfrm_DateRangePanel *m_range = nullptr;
    CardTotalsGrid *m_grid = nullptr;
    QPushButton *m_fetch = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace quellix
