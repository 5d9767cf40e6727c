#pragma once

#include "StaffForms.h"
#include "data_access/PickList.h"
#include "staff/AttendanceMonth.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QPlainTextEdit;
class QStackedWidget;
class QProgressBar;
class QTabBar;
class QTableWidget;

namespace quellix {

// One month of every employee's class days as symbols, with the month's
// counts and deductions per class; a double-click reviews a class day.
class Tfm_EmployeeMonthAttentanceSheet : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeMonthAttentanceSheet(const StaffServices &services, QWidget *parent = nullptr);
    ~Tfm_EmployeeMonthAttentanceSheet() override;

    void Prepare();
    void SetView(int view);
    // Opens the review of the class day under the cell and stores it.
    void CellDblClick(int row, int column);

    // The review dialog's run; tests replace it. True when stored.
    std::function<bool(AttendanceMonth::Review &review, bool &timesChanged, bool &natureChanged,
                       const QString &employee, const QDate &day)>
        RunReview;

    QTableWidget *Sheet() const { return DBGridEh_QueueClass; }
    QTableWidget *Total() const { return DBGridEh_Total; }
    QComboBox *JobFilter() const { return ComboBox_PersCategory; }
    QComboBox *ClassFilter() const { return ComboBox_Class; }
    QComboBox *MonthBox() const { return ComboBox_Month; }

private:
    void buildSheet();
    void paintSheet();
    void buildSummary();
    void showView();

    StaffServices m_services;
    std::unique_ptr<AttendanceStore> m_store;
    std::unique_ptr<AttendanceMonth> m_month;
    QList<AttendanceStore::Employee> m_shown;
    int m_view = 1;
    bool m_sheetStale = true;
    bool m_summaryStale = true;
    bool m_loaded = false;

    QComboBox *ComboBox_PersCategory = nullptr;
    QComboBox *ComboBox_Class = nullptr;
    QComboBox *ComboBox_Month = nullptr;
    QTabBar *TabSet1 = nullptr;
    QWidget *Panel_Ready = nullptr;
    QProgressBar *ProgressBar_Ready = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTableWidget *DBGridEh_QueueClass = nullptr;
    QTableWidget *DBGridEh_Total = nullptr;
    QWidget *m_classFilter = nullptr;
};

// The review of one class day: the punch times, the nature, the deduction
// and a remark. Only the built-in administrator may store it.
class Tfm_EmployeeDayClassTrial : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeDayClassTrial(bool admin, const QString &employee, const QDate &day,
                              const AttendanceMonth::Review &review, const PickList &natures, QWidget *parent = nullptr);

    // What the dialog hands back once confirmed.
    bool Collect(AttendanceMonth::Review &review, bool &timesChanged, bool &natureChanged) const;
    void Btn_OKClick();

    QDateTimeEdit *BeginPicker() const { return DateTimePicker_Begin; }
    QDateTimeEdit *EndPicker() const { return DateTimePicker_End; }
    QCheckBox *StartBox() const { return CheckBox_Start; }
    QCheckBox *EndBox() const { return CheckBox_End; }
    QComboBox *NatureBox() const { return ComboBox_Nature; }
    QDoubleSpinBox *MoneyEdit() const { return DBNumberEditEh_decMoney; }
    QPlainTextEdit *NoteEdit() const { return Memo_Note; }

private:
    bool m_admin;
    QDate m_day;
    AttendanceMonth::Review m_given;
    QDateTimeEdit *DateTimePicker_Begin = nullptr;
    QDateTimeEdit *DateTimePicker_End = nullptr;
    QCheckBox *CheckBox_Start = nullptr;
    QCheckBox *CheckBox_End = nullptr;
    QComboBox *ComboBox_Nature = nullptr;
    QCheckBox *CheckBox_AutoNature = nullptr;
    QDoubleSpinBox *DBNumberEditEh_decMoney = nullptr;
    QPlainTextEdit *Memo_Note = nullptr;
};

} // namespace quellix
