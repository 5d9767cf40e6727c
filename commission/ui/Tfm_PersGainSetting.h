#pragma once

#include "commission/ItemGainRows.h"
#include "commission/ItemGainRuleSaver.h"
#include "commission/ItemRuleCells.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace quellix {

class CommissionStores;
class Tdm_DAO;

// "员工(工种)销售提成以及业绩计算设置": the commission, cost and performance
// of every item operation for the current job, the shop's default or an
// employee. A cell without a value of its own shows in grey what the owner
// inherits; a typed value is stored at once.
class Tfm_PersGainSetting : public QDialog
{
    Q_OBJECT
public:
    // The shop's commission switches the window follows.
    struct Options
    {
        bool distMember = false;     // card bills have rules of their own
        bool distCostMember = false; // ... and so has their cost
        bool distCardType = false;   // card-bill rules per card type (with distMember)
        bool hasDefault = false;     // the shop-wide default rules exist
        bool turnoverFromOperate = false; // performance falls back to the operation's share
    };

    Tfm_PersGainSetting(CommissionStores &stores, Options options, QStringList cardTypes,
                        QWidget *parent = nullptr);
    ~Tfm_PersGainSetting() override;

    // Opens the window modally: the sync flag goes into its check box and
    // the mode (1 commission, 2 performance) selects the page; both come back.
    static void Execute(CommissionStores &stores, bool &sync, int &mode, const Options &options,
                        const QStringList &cardTypes, bool readOnly, QWidget *parent = nullptr);

    void Load(int mode);
    void SetReadOnly(bool readOnly);
    // 1 commission, 2 performance.
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    // 1 jobs, 2 employees.
    void SetPage(int page);
    // 1 service items, 2 products.
    void SetItemTab(int tab);
    // The value typed into a grid cell.
    void EnterValue(int row, int column, const QString &text);
    void mnuInitialiseGainsClick();
    void mnuInitialiseTurnoverClick();

    static constexpr int FirstCostColumn = 4;
    // A value column's grid index is its id + 7.
    static constexpr int FirstValueColumn = 8;

    QRadioButton *rbGain = nullptr;
    QRadioButton *rbTurnover = nullptr;
    QTabBar *tabPage = nullptr;
    QGroupBox *pnlJobFilter = nullptr;
    QComboBox *cmbJobFilter = nullptr;
    QTableWidget *grdOwners = nullptr;
    QLabel *lblCardType = nullptr;
    QComboBox *cmbCardType = nullptr;
    QTabBar *tabItems = nullptr;
    QComboBox *cmbCategory = nullptr;
    QLineEdit *edtPinyin = nullptr;
    QTableWidget *grdItems = nullptr;
    QCheckBox *chkSync = nullptr;
    QLabel *lblExplain = nullptr;
    QAction *actInitialiseGains = nullptr;
    QAction *actInitialiseTurnover = nullptr;

private:
    void fillOwners();
    void fillCategories();
    void fillItems();
    void showColumns();
    void redraw();
    void updateExplanation();
    int currentOwner() const;
    ItemRuleCells::Column cellColumn(int column) const;
    void onCellChanged(QTableWidgetItem *item);

    CommissionStores &m_stores;
    Tdm_DAO &m_dao;
    Options m_options;
    QStringList m_cardTypes;
    ItemRuleCells m_cells;
    ItemGainRuleSaver m_saver;
    QList<ItemGainRows::Row> m_rows;
    QList<ItemGainRows::ValueColumn> m_columns;
    QList<int> m_shownRows; // m_rows index of each grid row
    int m_mode = 1;
    int m_cardTypeId = 0;
    bool m_opened = false;
    bool m_readOnly = false;
};

} // namespace quellix
