/*
 * Ties function numbers to the turnover windows, so that calling a number opens its window over
 * the caller's parent. Each opener returns true once its window has closed, whatever the user did
 * in it.
 */
#include "TurnoverSheetForms.h"

#include "TfrmEmpSaleTotal.h"
#include "Tfm_DayEmployeeTurnoverSheet.h"
#include "Tfm_DayTurnoverMonthSheet.h"
#include "Tfm_EmployeeDayTurnoverMonthSheet.h"
#include "Tfm_MonthTurnoverContrastSheet.h"

#include "commission/sheets/CommissionSheetServices.h"
#include "core/gui/FunctionRegistry.h"

namespace quellix {

// Each opener captures its own copy of the services, so the caller's struct may go away. The copy
// holds plain pointers, though, so the modules behind them must outlive the registry.
void TurnoverSheetForms::Register(FunctionRegistry &registry, const TurnoverSheetServices &services)
{
    registry.RegisterFunction(210, [services](FunctionCall &call) {
        TfrmEmpSaleTotal::Execute(services, call.parent);
        return true;
    });
    registry.RegisterFunction(509, [services](FunctionCall &call) {
        Tfm_MonthTurnoverContrastSheet::Execute(services, MonthContrastSheet::Employees, call.parent);
        return true;
    });
    registry.RegisterFunction(510, [services](FunctionCall &call) {
        Tfm_MonthTurnoverContrastSheet::Execute(services, MonthContrastSheet::ItemKinds, call.parent);
        return true;
    });
    registry.RegisterFunction(511, [services](FunctionCall &call) {
        Tfm_EmployeeDayTurnoverMonthSheet::Execute(services, call.parent);
        return true;
    });
    registry.RegisterFunction(512, [services](FunctionCall &call) {
        Tfm_DayTurnoverMonthSheet::Execute(services, call.parent);
        return true;
    });
    registry.RegisterFunction(513, [services](FunctionCall &call) {
        // The setting is read at each opening, not at registration, so a changed first day counts
        // from the next call. Without settings the month starts on day 1.
        const int firstDay = services.calcSettings ? services.calcSettings->MonthFirstDay() : 1;
        Tfm_DayEmployeeTurnoverSheet::Execute(services, Tfm_DayEmployeeTurnoverSheet::ByDay, firstDay, call.parent);
        return true;
    });
    registry.RegisterFunction(514, [services](FunctionCall &call) {
        const int firstDay = services.calcSettings ? services.calcSettings->MonthFirstDay() : 1;
        // Only the view by month keeps the returned day; 513 opens the same window and drops it.
        const int shown =
            Tfm_DayEmployeeTurnoverSheet::Execute(services, Tfm_DayEmployeeTurnoverSheet::ByMonth, firstDay, call.parent);
        // The first day shown when the window closed becomes setting 117.
        if (services.calcSettings)
            services.calcSettings->SetMonthFirstDay(shown);
        return true;
    });
}

} // namespace quellix
