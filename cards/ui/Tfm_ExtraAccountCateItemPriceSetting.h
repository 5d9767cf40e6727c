#pragma once

#include "cards/CardTypeServices.h"
#include "cards/ExtraAccountCateItems.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace quellix {

// "附加金额账户种类可消费项目价格设置": for one extra-account category, the
// special price or discount of each item it may pay for, per item price
// category.
class Tfm_ExtraAccountCateItemPriceSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_ExtraAccountCateItemPriceSetting(const CardTypeServices &services, int cateId, const QString &cateName,
                                         QWidget *parent = nullptr);

    static void ShowItemPriceSetting(const CardTypeServices &services, int cateId, const QString &cateName,
                                     QWidget *parent = nullptr);

    // What the user types into a price or discount cell (empty clears it).
    void EnterPrice(int row, const QString &text);
    void EnterDiscount(int row, const QString &text);
    // "初始化本账户种类价格与折扣设置".
    void ClearAll();
    QList<ExtraAccountCateItems::PayableItem> ShownItems() const { return m_shown; }

    QComboBox *PriceCateBox() const { return m_priceCate; }
    QComboBox *ItemCategoryBox() const { return m_category; }
    QLabel *ItemCategoryLabel() const { return m_categoryLabel; }
    QTabBar *Tabs() const { return m_tabs; }
    QTableWidget *Grid() const { return m_grid; }

    enum Column { ColNo, ColCategory, ColName, ColUnit, ColPrice, ColDiscount };

private:
    void FillCategories();
    void FillItems();
    void FillPrices();
    int PriceCate() const;

    CardTypeServices m_s;
    ExtraAccountCateItems &m_items;
    int m_cateId;
    QList<ExtraAccountCateItems::PayableItem> m_shown;
    bool m_filling = false;
    QComboBox *m_priceCate = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QTabBar *m_tabs = nullptr;
    QTableWidget *m_grid = nullptr;
    QToolButton *m_special = nullptr;
};

} // namespace quellix
