#pragma once

#include "ReportSheetForm.h"

#include "reports/framework/TDM_StoredReports.h"

namespace quellix {

// "报表浏览": runs a stored report's statement and lays out its grid from
// the report's own layout and columns; "条件" asks the conditions again and
// runs it anew.
class TfrmReport : public ReportSheetForm
{
    Q_OBJECT
public:
    TfrmReport(TDM_StoredReports &reports, IReportContext &context, const QString &title, int reportId,
               const QString &conditionText, const QString &storedSql, const ReportStatement &statement,
               QWidget *parent = nullptr);

    // Runs the report and, when it ran, applies its layout (what showing does).
    void ShowReport();
    // False (after the database's text in a box) when the statement failed.
    bool RunQuery();
    void ApplyLayout();
    // "条件": new conditions from the stored statement, then a new run.
    void ChangeConditions();
    const SheetRows &Rows() const { return m_rows; }

    QAction *actConditions = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();

    TDM_StoredReports &m_reports;
    int m_reportId;
    QString m_storedSql;
    ReportStatement m_statement;
    SheetRows m_rows;
    QList<ReportColumn> m_columns;
    bool m_shown = false;
    bool m_laidOut = false;
};

} // namespace quellix
