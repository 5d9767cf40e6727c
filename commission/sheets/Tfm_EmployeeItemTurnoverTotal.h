/*
 * Declares the dialog that sets the item turnover of one job's employees side by side. Changing a
 * filter or option discards the shown result, and Build has to be called again to get a new one.
 * The accessors hand out the dialog's own child widgets, so changing a widget through them has the
 * same effect as a user's change.
 */
#pragma once

#include "CommissionSheetServices.h"
#include "commission/EmployeeTurnoverTotals.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace quellix {

class SheetGrid;
class Tfrm_DateRangePanel;

// "员工项目业绩汇总表": one row per item of the chosen kind and, for every
// employee of one job, the guests, turnover and commission on it over a
// period, from the employees' item day totals.
class Tfm_EmployeeItemTurnoverTotal : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeItemTurnoverTotal(const CommissionSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const CommissionSheetServices &services, QWidget *parent = nullptr);

    // "提取业绩数据".
    void Build();
    bool IsOpen() const { return m_open; }
    QString StatusText() const;

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    QComboBox *JobBox() const { return m_job; }
    QComboBox *CategoryBox() const { return m_category; }
    QTabBar *KindTabs() const { return m_kind; }
    QCheckBox *SexSplit() const { return m_sex; }
    QCheckBox *DesignatedSplit() const { return m_designated; }
    QRadioButton *CountItems() const { return m_countItems; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *BuildButton() const { return m_build; }

private:
    void clearResult();
    void fillCategories();
    void setButtons();

    CommissionSheetServices m_s;
    // True from a successful Build until the next clearResult; it decides which of the build and
    // export buttons is enabled.
    bool m_open = false;
    // Number of item rows shown, not of employees; 0 while no result is open.
    int m_rows = 0;
    Tfrm_DateRangePanel *m_range = nullptr;
    QComboBox *m_job = nullptr;
    QComboBox *m_category = nullptr;
    QTabBar *m_kind = nullptr;
    QCheckBox *m_sex = nullptr;
    QCheckBox *m_designated = nullptr;
    QRadioButton *m_countBills = nullptr;
    QRadioButton *m_countItems = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_build = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
