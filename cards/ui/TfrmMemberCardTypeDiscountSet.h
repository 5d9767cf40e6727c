#pragma once

#include "cards/UMemberCardTypeDiscountSet.h"
#include "core/data/MemTable.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QTabBar;
class QTableWidget;

namespace quellix {

// "会员卡类型折扣设置": for each card type, a discount of its own on each
// service or product category. Every cell is written as soon as it is
// posted; there is no separate save.
class TfrmMemberCardTypeDiscountSet : public QDialog
{
    Q_OBJECT
public:
    // `cardTypes`: one parameter string per entry (intID, vhrCode, vhrName,
    // intSaleType), the entries of other shops' cards included.
    TfrmMemberCardTypeDiscountSet(UMemberCardTypeDiscountSet &store, const QStringList &cardTypes,
                                  QWidget *parent = nullptr);

    static void ShowCardTypeDiscountSet(UMemberCardTypeDiscountSet &store, const QStringList &cardTypes,
                                        QWidget *parent = nullptr);

    // Shows the card type of that row of the left grid.
    void SelectCardType(int row);
    // 0 service categories, 1 product categories.
    void SelectTab(int tab);
    // Posts a typed discount as the grid would.
    void SetDiscountText(int row, const QString &text);
    void ClearSetting();

    QTableWidget *CardTypeGrid() const { return m_types; }
    QTableWidget *CategoryGrid() const { return m_grid; }
    QLabel *Title() const { return m_title; }
    QLabel *CountLabel() const { return m_count; }
    MemTable &Rows() { return m_rows; }

private:
    void reload();
    void showRows();
    void postRow(int row, const QVariant &discount);
    int currentCardTypeId() const;

    UMemberCardTypeDiscountSet &m_store;
    QList<int> m_cardTypeIds;
    MemTable m_rows;
    QTableWidget *m_types = nullptr;
    QTableWidget *m_grid = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    bool m_filling = false;
};

} // namespace quellix
