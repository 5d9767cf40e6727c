#pragma once

#include "ChartWindow.h"
#include "TurnoverSheetServices.h"

#include "reports/turnover/EmployeeSaleSummary.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace quellix {

class SheetGrid;

// "员工业绩汇总表": one employee's sales of a range of days per item, with
// card issues and deposits when asked, the totals beside, a receipt-sized
// print and a bar chart.
class TfrmEmpSaleTotal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEmpSaleTotal(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const TurnoverSheetServices &services, QWidget *parent = nullptr);

    // "开始查询".
    void Query();
    // "打印预览".
    void Preview();
    // "统计图".
    void ShowChart();
    // The receipt as HTML, and its page height in millimetres.
    QString ReportHtml() const;
    double ReportHeightMm() const;
    ChartSource ChartData() const;
    // The text a total box shows, by its caption ("总业绩", ...).
    QString TotalText(const QString &caption) const;

    QComboBox *EmployeeBox() const { return m_employee; }
    QDateEdit *FromDate() const { return m_from; }
    QDateEdit *ToDate() const { return m_to; }
    QCheckBox *CardSwitch() const { return m_card; }
    SheetGrid *Grid() const { return m_grid; }
    const EmployeeSaleSummary::Result &Result() const { return m_result; }

private:
    void showTotals();

    TurnoverSheetServices m_s;
    EmployeeSaleSummary::Result m_result;
    QComboBox *m_employee = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_card = nullptr;
    SheetGrid *m_grid = nullptr;
    QMap<QString, QLineEdit *> m_totals;
    QPushButton *m_query = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_chart = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace quellix
