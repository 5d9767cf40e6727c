#pragma once

#include "CommissionSheetServices.h"
#include "commission/EmployeeTurnoverTotals.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quellix {

class SheetGrid;
class Tfrm_DateRangePanel;

// "员工综合业绩汇总表": each employee's front-desk sales and member-card
// figures of a period, summed from the employees' day totals, folded by
// three switches kept as a run parameter of the shop; the day totals of
// the period can be rebuilt from the bills.
class Tfm_EmployeeClassifyTurnoverTotal : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeClassifyTurnoverTotal(const CommissionSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const CommissionSheetServices &services, QWidget *parent = nullptr);

    // "提取统计结果".
    void Fetch();
    // "重新计算时段数据".
    void Rebuild();
    void Print();
    bool IsOpen() const { return m_open; }
    QString StatusText() const;

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    QComboBox *JobBox() const { return m_job; }
    QCheckBox *CardSwitch() const { return m_card; }
    QCheckBox *DesignatedSwitch() const { return m_designated; }
    QCheckBox *SexSwitch() const { return m_sex; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }
    QPushButton *RebuildButton() const { return m_rebuild; }

private:
    EmployeeTurnoverTotals::Switches switches() const;
    void applyColumns();
    void closeResult();
    void setButtons();

    CommissionSheetServices m_s;
    SheetRows m_rows;
    bool m_open = false;
    Tfrm_DateRangePanel *m_range = nullptr;
    QComboBox *m_job = nullptr;
    QCheckBox *m_card = nullptr;
    QCheckBox *m_designated = nullptr;
    QCheckBox *m_sex = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_fetch = nullptr;
    QPushButton *m_rebuild = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
