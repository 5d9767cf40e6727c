#pragma once

#include "commission/WageItemAmounts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quellix {

class CommissionStores;
class Tdm_DAO;

// "工种/员工工资项目设置": a grid of jobs or employees against the active wage
// items. Each typed amount is stored at once; a row without an amount of its
// own shows in grey what it inherits (a job from the item, an employee from
// his job, then the item).
class Tfm_EmployeeWageItemSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeWageItemSetting(CommissionStores &stores, QWidget *parent = nullptr);
    ~Tfm_EmployeeWageItemSetting() override;

    // Opens the dialog modally with the unify option, and hands its final
    // state back.
    static void Execute(CommissionStores &stores, bool &unify, bool readOnly, QWidget *parent = nullptr);

    void LoadGrid();
    void SetReadOnly(bool readOnly);
    // Mode 1 jobs, 2 employees.
    void SetMode(int mode);
    // The amount typed into a cell (grid row, wage-item column from 0).
    void EnterAmount(int row, int itemColumn, const QString &text);

    static constexpr int FirstAmountColumn = 2;

    QTabBar *tabMode = nullptr;
    QCheckBox *chkUnify = nullptr;
    QWidget *pnlJobFilter = nullptr;
    QComboBox *cmbJobFilter = nullptr;
    QTableWidget *grdAmounts = nullptr;

private:
    void bindMode();
    void updatePanels();
    void redraw();
    void onAmountChanged(QTableWidgetItem *item);

    Tdm_DAO &m_dao;
    WageItemAmounts m_amounts;
    QList<int> m_rowIds;
    bool m_loaded = false;
    bool m_readOnly = false;
};

} // namespace quellix
