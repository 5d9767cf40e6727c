#pragma once

#include "reports/framework/TDM_StoredReports.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace quellix {

// "报表条件值": the values of a stored report's conditions. Each value the
// user enters is kept at once as the condition's default for next time;
// "确定(&O)" binds them into the report's statement.
class TfrmReportParam : public QDialog
{
    Q_OBJECT
public:
    TfrmReportParam(TDM_StoredReports &reports, int reportId, const QString &sql, QWidget *parent = nullptr);

    // Reads the conditions (dates set to the business date) and fills the grid.
    void LoadParams();
    // Loads and shows the dialog modally: Accepted after "确定(&O)".
    int Execute();
    // "确定(&O)": stays open while a value is empty.
    void Confirm();
    // Sets a row's value as the user would and keeps it.
    void SetValue(int row, const QString &value);

    const QList<ReportParam> &Params() const { return m_params; }
    const ReportStatement &Statement() const { return m_statement; }
    QString ConditionText() const { return m_statement.conditionText; }

    QTableWidget *grid = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    TDM_StoredReports &m_reports;
    int m_reportId;
    QString m_sql;
    QList<ReportParam> m_params;
    ReportStatement m_statement;
    bool m_loading = false;
};

} // namespace quellix
