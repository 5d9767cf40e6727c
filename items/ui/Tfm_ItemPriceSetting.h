#pragma once

#include "items/ui/ItemsForms.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace quellix {

class ItemPriceStore;

// "设置项目单价": the prices of the active items in one of the ten price
// categories, a column per card type of the shop built when it opens.
// Every changed cell is stored at once; inherited values are drawn grey
// and never stored.
class Tfm_ItemPriceSetting : public QDialog
{
    Q_OBJECT

public:
    enum FixedColumn { colNo, colCate, colName, colUnit, colPrice, colMemberPrice, colFirstCardType };

    // Builds the grid (errors reach the caller, the form is not shown),
    // shows it modally and hands back both flags.
    static void ShowSetting(const ItemsServices &services, bool maySynchronise, bool &autoUpload, bool &memberPriceSame,
                            QWidget *parent = nullptr);

    Tfm_ItemPriceSetting(const ItemsServices &services, bool maySynchronise, QWidget *parent = nullptr);
    ~Tfm_ItemPriceSetting() override;

    // Categories, card-type columns and rows; raises when the card types
    // cannot be had.
    void Build();
    void SelectCategory(int category);
    void SelectDataType(int dataType);
    // Stores the text of a price cell as the user typed it.
    void EditCell(int row, int column, const QString &text);
    void RenameCategory();
    void InitCategory();
    void InitAll();
    void Synchronise();
    ItemPriceStore &Store() { return *m_store; }
    int CardTypeOfColumn(int column) const;

    QComboBox *ComboBox_PriceCate = nullptr;
    QPushButton *btnChangeCateName = nullptr;
    QCheckBox *CheckBox_MemberPriceSame = nullptr;
    QLabel *lblItemCate = nullptr;
    QComboBox *ComboBox_ItemCate = nullptr;
    QTabBar *tabDataType = nullptr;
    QTableWidget *grdPrices = nullptr;

    // The category rename dialog; tests answer it here.
    std::function<QString(const QString &current)> AskName;

private:
    struct CardType
    {
        int id = 0;
        QString name;
    };
    void fillCategories(int select);
    void fillItemCategories();
    void loadRows();
    void drawRow(int row);

    ItemsServices m_services;
    bool m_maySynchronise = false;
    std::unique_ptr<ItemPriceStore> m_store;
    QList<CardType> m_cardTypes;
    QList<int> m_rowItems;
    int m_dataType = 0;
    bool m_filling = false;
};

// "修改价格种类名称": asks a new name for a price category.
class Tfm_ItemPriceSetting_ChangeCateName : public QDialog
{
    Q_OBJECT

public:
    // The edit's text on "确定修改"; the current name otherwise.
    static QString AskName(const QString &current, QWidget *parent = nullptr);

    Tfm_ItemPriceSetting_ChangeCateName(const QString &current, QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace quellix
