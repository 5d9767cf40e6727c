/*
 * Connects numbered functions to the report dialogs: two open a list of coded reports, two open
 * one points-exchange report directly, and ShowReportList opens the stored reports of a given
 * function.
 */
#include "ReportForms.h"

#include "TfrmCodedReport.h"
#include "TfrmReportList.h"
#include "TfrmReportListBase.h"

#include "core/gui/FunctionRegistry.h"

namespace quellix {

ReportForms::ReportForms(IReportContext &context, TDM_StoredReports &stored, TDM_CodedReports &coded)
    : m_context(context), m_stored(stored), m_coded(coded)
{
}

// The handlers capture this and reach the context and the coded reports through it, so this object
// and what it refers to must outlive any call made through the registry.
void ReportForms::Register(FunctionRegistry &registry)
{
    registry.RegisterFunction(507, [this](FunctionCall &call) {
        TfrmReportListBase::Execute(m_coded, m_context, QStringLiteral("前台报表"), TfrmReportListBase::SaleLinks(),
                                    call.parent);
        return true;
    });
    registry.RegisterFunction(607, [this](FunctionCall &call) {
        TfrmReportListBase::Execute(m_coded, m_context, QStringLiteral("店内收、支报表"),
                                    TfrmReportListBase::ExpenseLinks(), call.parent);
        return true;
    });
    registry.RegisterFunction(804, [this](FunctionCall &call) {
        TfrmCodedReport::Execute(m_coded, m_context, CodedReport::CentConvertGiftEntry, call.parent);
        return true;
    });
    registry.RegisterFunction(805, [this](FunctionCall &call) {
        TfrmCodedReport::Execute(m_coded, m_context, CodedReport::CentConvertGiftTotal, call.parent);
        return true;
    });
}

void ReportForms::ShowReportList(int functionId, QWidget *parent)
{
    // The dialog lives on the stack and is filled before exec blocks, so it is gone when this
    // returns.
    TfrmReportList list(m_stored, m_context, functionId, parent);
    list.LoadReports();
    list.exec();
}

} // namespace quellix
