#pragma once

#include "core/gui/IReportListScreens.h"

namespace quellix {

class FunctionRegistry;
class IReportContext;
class TDM_CodedReports;
class TDM_StoredReports;

// The report windows under their function numbers: the front-desk report
// menu (507), the income and expense report menu (607), the points
// exchange reports (804, 805), and the list of the database's reports of a
// function (605 under the check-work method, through IReportListScreens).
class ReportForms : public IReportListScreens
{
public:
    ReportForms(IReportContext &context, TDM_StoredReports &stored, TDM_CodedReports &coded);

    void Register(FunctionRegistry &registry);
    void ShowReportList(int functionId, QWidget *parent) override;

private:
    IReportContext &m_context;
    TDM_StoredReports &m_stored;
    TDM_CodedReports &m_coded;
};

} // namespace quellix
