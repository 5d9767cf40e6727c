#pragma once

#include "TurnoverSheetServices.h"

#include "core/data/SheetRows.h"
#include "reports/turnover/CategoryColumns.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quellix {

class SheetGrid;

// "员工每天业绩提成汇总表" (by day) and "员工每月业绩提成汇总表" (by month
// or a range of days): every employee's turnover, customers, commission
// and card figures, with a column group per statistics category (or
// plain item kind) as three switches kept per mode say. By day its rows
// go out as each employee's day-turnover SMS.
class Tfm_DayEmployeeTurnoverSheet : public QDialog
{
    Q_OBJECT
public:
    enum Mode
    {
        ByDay = 1,
        ByMonth = 2
    };

    Tfm_DayEmployeeTurnoverSheet(const TurnoverSheetServices &services, Mode mode, int monthFirstDay,
                                 QWidget *parent = nullptr);

    // Returns the first day of the month shown when the window closes.
    static int Execute(const TurnoverSheetServices &services, Mode mode, int monthFirstDay, QWidget *parent = nullptr);

    void Extract();
    void SetUpCategories();
    void SendSms();
    void Print();
    bool Extracted() const { return m_extracted; }
    const SheetRows &Rows() const { return m_rows; }
    // The rows the job filter shows, in order.
    std::vector<std::size_t> ShownRows() const;
    SheetPeriod Period() const;
    int MonthFirstDay() const;
    QString Note() const;

    QComboBox *JobBox() const { return m_job; }
    QComboBox *DayBox() const { return m_day; }
    QComboBox *MonthBox() const { return m_month; }
    QComboBox *FirstDayBox() const { return m_firstDay; }
    QComboBox *RangeKindBox() const { return m_rangeKind; }
    QDateEdit *StartDate() const { return m_start; }
    QDateEdit *EndDate() const { return m_end; }
    QComboBox *BillRangeBox() const { return m_billRange; }
    QCheckBox *CategoriesSwitch() const { return m_p1; }
    QCheckBox *DesignationSwitch() const { return m_p2; }
    QCheckBox *OnlyTotalSwitch() const { return m_p3; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *ExtractButton() const { return m_extract; }
    QPushButton *SmsButton() const { return m_sms; }

private:
    CategorySwitches switches() const;
    QString statusParam() const;
    void storeSwitches();
    void buildColumns();
    void listEmployees();
    void showRows();
    void setCommands();
    bool monthPage() const;

    TurnoverSheetServices m_s;
    Mode m_mode;
    RunColumns m_columns;
    SheetRows m_rows;
    bool m_extracted = false;
    QComboBox *m_job = nullptr;
    QComboBox *m_day = nullptr;
    QComboBox *m_rangeKind = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_firstDay = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QStackedWidget *m_rangePages = nullptr;
    QComboBox *m_billRange = nullptr;
    QCheckBox *m_p1 = nullptr;
    QCheckBox *m_p2 = nullptr;
    QCheckBox *m_p3 = nullptr;
    SheetGrid *m_grid = nullptr;
    QLabel *m_note = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_categories = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_sms = nullptr;
};

} // namespace quellix
