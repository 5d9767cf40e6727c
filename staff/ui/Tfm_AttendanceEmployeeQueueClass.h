#pragma once

#include "StaffForms.h"
#include "staff/AttendanceMonth.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QProgressBar;
class QTabBar;
class QTableWidget;

namespace quellix {

// Who works which class: each employee's default classes (mode 1), and the
// month roster that overrides them day by day (mode 2). Every double-click
// or Delete is stored at once.
class Tfm_AttendanceEmployeeQueueClass : public QDialog
{
    Q_OBJECT
public:
    Tfm_AttendanceEmployeeQueueClass(const StaffServices &services, QWidget *parent = nullptr);
    ~Tfm_AttendanceEmployeeQueueClass() override;

    void Prepare();
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void SetMode(int mode);
    int Mode() const { return m_mode; }
    void Btn_AppendMonthClick();
    void PrintReportClick();
    // A class cell of the grid (row of the shown employees, column from 2).
    void CellDblClick(int row, int column);
    void CellDelete(int row, int column);
    // The employee id shown on a row.
    int EmployeeAt(int row) const;
    QString CellText(int row, int column) const;

    QTableWidget *Grid() const { return DBGridEh_QueueClass; }
    QComboBox *JobFilter() const { return ComboBox_PersCategory; }
    QComboBox *MonthBox() const { return ComboBox_Month; }
    QComboBox *ClassFilter() const { return ComboBox_Class; }
    QLabel *Caption() const { return Panel_Caption; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadView();
    void paintCells();

    StaffServices m_services;
    std::unique_ptr<AttendanceStore> m_store;
    std::unique_ptr<AttendanceMonth> m_month;
    QList<AttendanceStore::Employee> m_shown;
    int m_mode = 1;
    bool m_loaded = false;
    bool m_readOnly = false;

    QComboBox *ComboBox_PersCategory = nullptr;
    QComboBox *ComboBox_Month = nullptr;
    QComboBox *ComboBox_Class = nullptr;
    QPushButton *Btn_AppendMonth = nullptr;
    QLabel *Panel_Caption = nullptr;
    QTabBar *TabSet_Mode = nullptr;
    QWidget *Panel_Ready = nullptr;
    QProgressBar *ProgressBar_Ready = nullptr;
    QTableWidget *DBGridEh_QueueClass = nullptr;
    QLabel *m_legend1 = nullptr;
    QLabel *m_legend2 = nullptr;
    QLabel *RzURLLabel_PrintReport = nullptr;
    QWidget *m_monthFilters = nullptr;
};

} // namespace quellix
