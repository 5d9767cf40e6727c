#pragma once

#include "cards/CardTypeServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QPushButton;

namespace quellix {

class CardTotalsGrid;
class Tfrm_DateRangePanel;

// "卡类型办卡汇总": the cards opened on each card type within a period, men
// and women apart, as the chain's server counts them.
class Tfm_CardTypeCreateCardTotal : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_CardTypeCreateCardTotal(const CardTypeServices &services, QWidget *parent = nullptr);

    static void ShowCardTypeCreateCardTotal(const CardTypeServices &services, QWidget *parent = nullptr);

    // Raises the server's failure, or "操作被人工终止" when the user ended
    // the wait.
    void FetchResult();
    // The parameters of the request for the chosen period.
    QString RequestParams() const;

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    CardTotalsGrid *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }

private:
    void closeResult();

    CardTypeServices m_s;
    MemTable m_rows;
    Tfrm_DateRangePanel *m_range = nullptr;
    CardTotalsGrid *m_grid = nullptr;
    QPushButton *m_fetch = nullptr;
};

} // namespace quellix
