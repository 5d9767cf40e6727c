#pragma once

#include "cards/CardTypeServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace quellix {

class CardTotalsGrid;

// "套餐卡计次项目剩余汇总表": the times left on the package cards' time
// items, with their account value and paid money, as the chain's server
// counts them; filtered here by item category.
class Tfm_AvailableCardTimeBalanceTotal : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_AvailableCardTimeBalanceTotal(const CardTypeServices &services, QWidget *parent = nullptr);

    static void ShowTimeBalanceTotal(const CardTypeServices &services, QWidget *parent = nullptr);

    void FetchData();
    // The request's parameters: the as-of date only from the opening's
    // business date on; an earlier date asks for the current balances.
    QString RequestParams() const;
    void ApplyCategoryFilter();

    QDateEdit *RefDate() const { return m_refDate; }
    QComboBox *CategoryCombo() const { return m_category; }
    CardTotalsGrid *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }

private:
    void loadCategories();
    void closeResult();

    CardTypeServices m_s;
    QDate m_openingDate;
    MemTable m_rows;
    bool m_resultOpen = false;
    int m_resultRows = 0;
    QDateEdit *m_refDate = nullptr;
    QComboBox *m_category = nullptr;
    CardTotalsGrid *m_grid = nullptr;
    QPushButton *m_fetch = nullptr;
};

} // namespace quellix
