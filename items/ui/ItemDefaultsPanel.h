#pragma once

#include "data_access/PickList.h"
#include "items/ItemDefaults.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabBar;
class QTableWidget;

namespace quellix {

// The right half of the operation-kind and calculation-mode editors: the
// default choice of every active item category or item of one type, edited
// in place. An item without its own choice shows its category's in grey.
class ItemDefaultsPanel : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString tabCategories;
        QString tabItems;
        QString titleCategories;
        QString titleItems;
        QString columnCategoryValue;
        QString columnItemValue;
        QString noneText;    // an item's explicit "none"
        QString inheritText; // the check box of the categories tab
        QString countPrefix; // before the number of rows
    };

    ItemDefaultsPanel(ItemDefaults &defaults, PickList categoriesOf3, PickList categoriesOf4, Texts texts,
                      QWidget *parent = nullptr);

    // The choices in their order ("code.name" and key); rebuilds the grid.
    void SetChoices(const PickList &choices);
    void SetReadOnly(bool readOnly);
    void Reload();

    // 0 categories, 1 items.
    int Tab() const;
    void SetTab(int tab);
    // Chooses the cell's entry by its text; an empty text clears the choice.
    void ChooseInRow(int row, const QString &text);
    // What the cell shows (its choice, or the category's in grey).
    QString CellText(int row) const;
    bool CellInherited(int row) const;

    QTabBar *tabSetMode = nullptr;
    QGroupBox *grpDefaults = nullptr;
    QRadioButton *rbService = nullptr;
    QRadioButton *rbProduct = nullptr;
    QLabel *lblCategory = nullptr;
    QComboBox *cbCategory = nullptr;
    QCheckBox *chkInherit = nullptr;
    QTableWidget *grid = nullptr;
    QLabel *lblCount = nullptr;

private:
    void fillCategories();
    void cellChosen(int row, int index);
    void showRow(int row);

    ItemDefaults &m_defaults;
    PickList m_cate3;
    PickList m_cate4;
    Texts m_texts;
    PickList m_choices;
    QList<ItemDefaults::Row> m_rows;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace quellix
