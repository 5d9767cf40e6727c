/*
 * Declares a dialog that lists the days of a month for one employee and fills them on request. The
 * private steps keep m_columns, m_rows and m_extracted in agreement, and the getters expose that
 * state and the controls.
 */
#pragma once

#include "TurnoverSheetServices.h"

#include "core/data/SheetRows.h"
#include "reports/turnover/CategoryColumns.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quellix {

class SheetGrid;

// "员工每天业绩对比表": one employee's turnover, commission, customers and
// card figures for every day of a business month, with a column group per
// statistics category (or plain item kind).
class Tfm_EmployeeDayTurnoverMonthSheet : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeDayTurnoverMonthSheet(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    // "提取数据".
    void Extract();
    // "设置统计大类".
    void SetUpCategories();
    // True only after a successful extraction; listing the days again makes it false.
    bool Extracted() const { return m_extracted; }
    // Refers to the dialog's own rows, which are replaced when a filter changes and end with the
    // dialog.
    const SheetRows &Rows() const { return m_rows; }
    const RunColumns &Columns() const { return m_columns; }

    QComboBox *JobBox() const { return m_job; }
    // Has index -1 when the selected job has no employees.
    QComboBox *EmployeeBox() const { return m_employee; }
    QComboBox *MonthBox() const { return m_month; }
    QComboBox *BillRangeBox() const { return m_billRange; }
    SheetGrid *Grid() const { return m_grid; }
    QPushButton *ExtractButton() const { return m_extract; }
    QPushButton *ExportButton() const { return m_export; }

private:
    void fillEmployees();
    void buildColumns();
    void listDays();
    void setCommands();

    TurnoverSheetServices m_s;
    // Must be rebuilt before m_rows, which is listed for these columns.
    RunColumns m_columns;
    SheetRows m_rows;
    bool m_extracted = false;
    QComboBox *m_job = nullptr;
    QComboBox *m_employee = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_billRange = nullptr;
    SheetGrid *m_grid = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_categories = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
