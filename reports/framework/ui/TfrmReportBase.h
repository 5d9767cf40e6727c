#pragma once

#include "ReportSheetForm.h"

class QGroupBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quellix {

// The base of every coded report: the sheet with its format commands, and
// a left panel holding the report's own filters in the group "条件" and
// "查 找(&F)". Nothing runs until the user searches; each report builds and
// runs its query in ExecuteQuery, which sets the make date to the search's
// moment.
class TfrmReportBase : public ReportSheetForm
{
    Q_OBJECT
public:
    explicit TfrmReportBase(IReportContext &context, QWidget *parent = nullptr);

    // "查 找(&F)": clears the last condition, then runs the report's query.
    void Find();
    virtual void ExecuteQuery() = 0;

    QWidget *pnlLeft = nullptr;
    QGroupBox *grpCondition = nullptr;
    QPushButton *btnFind = nullptr;

protected:
    // Where a report lays out its filter controls.
    QVBoxLayout *Filters() const { return m_filters; }

private:
    QVBoxLayout *m_filters = nullptr;
};

} // namespace quellix
