/*
 * Declares a modal dialog whose filter widgets, fetched rows and open flag together form one
 * state. The flag decides whether the held rows count as a result, and the private helpers keep
 * grid, buttons and status text in step with it.
 */
#pragma once

#include "CommissionSheetServices.h"
#include "commission/CardAndSaleGainList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quellix {

class SheetGrid;
class Tfrm_DateRangePanel;

// "员工办卡、充值提成与销售项目提成明细汇总表": the commission of sale lines
// and of card operations of a period in one list, fetched on a worker
// behind the wait dialog.
class Tfm_EmployeeCardAndSaleGainDetails : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeCardAndSaleGainDetails(const CommissionSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const CommissionSheetServices &services, QWidget *parent = nullptr);

    CardAndSaleGainList::Filter CurrentFilter() const;
    // "提取提成明细".
    void Fetch();
    void Print();
    // True only between a successful Fetch and the next change that closes the list; an empty
    // result also counts as open.
    bool IsOpen() const { return m_open; }
    QString StatusText() const;

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    QComboBox *JobBox() const { return m_job; }
    QComboBox *EmployeeBox() const { return m_employee; }
    QComboBox *ScopeBox() const { return m_scope; }
    QCheckBox *OnlyWithMoney() const { return m_onlyMoney; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }

private:
    void closeList();
    void fillEmployees();
    void setButtons();

    // Held by value, so the caller's struct may go away, but the services it points to must
    // outlive the dialog.
    CommissionSheetServices m_s;
    SheetRows m_rows;
    bool m_open = false;
    Tfrm_DateRangePanel *m_range = nullptr;
    QComboBox *m_job = nullptr;
    QComboBox *m_employee = nullptr;
    QComboBox *m_scope = nullptr;
    QCheckBox *m_onlyMoney = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_fetch = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
