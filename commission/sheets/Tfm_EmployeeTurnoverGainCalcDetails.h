/*
 * Declares a dialog that calculates one employee's commission for one month and can pass the
 * resulting lines on to a second window. Its input is a Choice and a set of Switches. The setters
 * and controls select employee, month, mode and first day, Calculate works on that selection, and
 * the accessors expose the grid, buttons and last result. The line details leave through a
 * replaceable callback, so this class is not tied to one detail window.
 */
#pragma once

#include "CommissionSheetServices.h"
#include "commission/TurnoverGainCalc.h"
#include "data_access/PickList.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;

namespace quellix {

class SheetGrid;

// "营业月份员工业绩(区分项目类别)提成计算明细": an employee's turnover-band
// commission of one business month per category and customer quadrant,
// calculated in the chosen mode on a connection of its own.
class Tfm_EmployeeTurnoverGainCalcDetails : public QDialog
{
    Q_OBJECT
public:
    // What the window reads and hands back on closing.
    struct Choice
    {
        int calcMode = 1;
        int sectionMode = 0;
        int firstDay = 1;
    };
    struct Switches
    {
        bool distSpecify = false;
        bool distBillKind = false;
        bool distTurnoverMode = false;
        bool cardTurnover = false;
    };

    Tfm_EmployeeTurnoverGainCalcDetails(const CommissionSheetServices &services, const Choice &choice,
                                        const Switches &switches, QWidget *parent = nullptr);

    // Takes the choice by non-const reference, unlike the constructor, so one object carries the
    // starting values in and the final ones out.
    static void Execute(const CommissionSheetServices &services, Choice &choice, const Switches &switches,
                        QWidget *parent = nullptr);

    // "计算当前员工提成明细".
    void Calculate();
    // "逐项目计算提成明细".
    void ShowLineDetails();
    Choice CurrentChoice() const;
    QString PeriodText() const;

    void SetEmployee(int employeeId);
    void SetMonth(const QString &month);
    void SetCalcMode(int mode);
    void SetSectionMode(int mode);
    void SetFirstDay(int day);

    SheetGrid *Grid() const { return m_grid; }
    QPushButton *CalcButton() const { return m_calc; }
    QPushButton *DetailsButton() const { return m_details; }
    QComboBox *MonthBox() const { return m_month; }
    bool Calculated() const { return m_calculated; }
    // Refers to the member itself, so it is valid only while the window lives; copy it to keep a
    // result longer.
    const TurnoverGainCalc::Result &LastResult() const { return m_result; }
    // Opens the line details; tests replace it.
    std::function<void(const std::vector<TurnoverGainCalc::DetailLine> &, const QString &employee,
                       const QString &period)>
        OpenLineDetails;

private:
    void fillEmployees();
    void showPlain();
    void showResult();
    void layoutColumns();
    void setButtons();
    int currentEmployee() const;
    QString currentEmployeeName() const;
    int tabParent() const;

    // Held by value, so the caller's own struct need not outlive the window.
    CommissionSheetServices m_s;
    Switches m_switches;
    TurnoverGainCalc::Result m_result;
    std::vector<TurnoverGainCalc::CategoryRow> m_plain;
    bool m_calculated = false;
    bool m_byStatistics = false;
    bool m_loading = true;

    // Null until the window is built; the getters above return these pointers without a check.
    QComboBox *m_job = nullptr;
    QTableWidget *m_employees = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_firstDay = nullptr;
    QButtonGroup *m_modes = nullptr;
    QButtonGroup *m_sections = nullptr;
    QTabBar *m_tabs = nullptr;
    SheetGrid *m_grid = nullptr;
    QWidget *m_progressPanel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_calc = nullptr;
    QPushButton *m_details = nullptr;
};

} // namespace quellix
