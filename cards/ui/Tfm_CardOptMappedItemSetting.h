#pragma once

#include "cards/CardOptMappedItems.h"
#include "cards/CardTypeServices.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>

class QComboBox;
class QLabel;
class QTableWidget;

namespace quellix {

// "办卡、充值映射为服务项目设置": for each card type, the service item a
// card opening and a deposit count as for commission. A pick is written at
// once; the category chosen last comes back for the next opening.
class Tfm_CardOptMappedItemSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_CardOptMappedItemSetting(const CardTypeServices &services, int itemCate, QWidget *parent = nullptr);

    // Shows the dialog; `itemCate` goes in as the preselected category and
    // comes back as the one chosen last (0: none).
    static void ShowCardOptMappedItemSetting(const CardTypeServices &services, int &itemCate,
                                             QWidget *parent = nullptr);

    int SelectedItemCate() const;
    void SelectItemCate(int categoryId);
    // What the item cells offer: ("* 不映射项目", 0) and the category's items.
    const QList<QPair<QString, int>> &PickEntries() const { return m_pick; }
    // A pick in a cell of one card type's row.
    void PickMappedItem(int row, CardOptMappedItems::Operation operation, int itemId);
    void InitMappings();

    QTableWidget *Grid() const { return m_grid; }
    QComboBox *CategoryCombo() const { return m_category; }
    QLabel *CountLabel() const { return m_count; }

private:
    void rebuildPickList();
    void showMappings();

    CardTypeServices m_s;
    CardOptMappedItems &m_store;
    QList<int> m_cardTypeIds;
    QList<QPair<QString, int>> m_pick;
    QHash<int, QString> m_itemNames;
    QComboBox *m_category = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace quellix
