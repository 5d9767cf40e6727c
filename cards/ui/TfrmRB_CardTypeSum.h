#pragma once

#include "cards/CardTypeServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;

namespace quellix {

class CardTotalsGrid;

// "卡类型统计表": each card type with its valid cards and what remains on
// them, as the chain's server counts it.
class TfrmRB_CardTypeSum : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRB_CardTypeSum(const CardTypeServices &services, QWidget *parent = nullptr);

    static void ShowCardTypeSum(const CardTypeServices &services, QWidget *parent = nullptr);

    void ExecuteQuery();
    CardTotalsGrid *Grid() const { return m_grid; }
    QLabel *MakeDate() const { return m_makeDate; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CardTypeServices m_s;
    MemTable m_rows;
    CardTotalsGrid *m_grid = nullptr;
    QLabel *m_makeDate = nullptr;
    bool m_queried = false;
};

} // namespace quellix
