#pragma once

#include "TfrmReportBase.h"

#include "reports/framework/TDM_CodedReports.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace quellix {

// One coded report on the base form: its filters in the left panel, its
// columns and footers, its rows from the coded reports' data module.
class TfrmCodedReport : public TfrmReportBase
{
    Q_OBJECT
public:
    TfrmCodedReport(TDM_CodedReports &reports, IReportContext &context, CodedReport report, QWidget *parent = nullptr);

    // Creates the report, shows it modally and frees it.
    static void Execute(TDM_CodedReports &reports, IReportContext &context, CodedReport report, QWidget *parent);

    void ExecuteQuery() override;
    ReportChoices Choices() const;
    // A click on a column title sorts the shown rows by it (again: the other
    // way round), in the reports that read their rows straight from a query.
    void SortByColumn(int column);
    bool SortsByTitle() const;
    const CodedReportInfo &Info() const { return m_info; }
    const CodedResult &Result() const { return m_result; }

    QDateEdit *dtBegin = nullptr;
    QDateEdit *dtEnd = nullptr;
    QCheckBox *chkDate = nullptr;
    QComboBox *cbSettlement = nullptr;
    QComboBox *cbOperator = nullptr;
    QComboBox *cbItemType = nullptr;
    QComboBox *cbEmployee = nullptr;
    QCheckBox *chkWorkday = nullptr;
    QComboBox *cbAudit = nullptr;
    QComboBox *cbItem = nullptr;
    QCheckBox *chkBillType = nullptr;
    QComboBox *cbBillType = nullptr;
    QLineEdit *edtCardNo = nullptr;

protected:
    ChartSource ChartData() const override;

private:
    void buildFilters();
    void setColumns();
    void itemTypeChanged();
    void fill(const std::vector<std::size_t> &order);

    TDM_CodedReports &m_reports;
    CodedReport m_report;
    CodedReportInfo m_info;
    CodedResult m_result;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

} // namespace quellix
