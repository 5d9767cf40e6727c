/*
 * Binds function numbers to handlers that open the commission sheets. Each handler holds its own
 * copy of the services struct, so the caller's struct may go away, but the objects it points to
 * must live as long as the handlers can be called. Function 209 also carries settings into its
 * sheet and stores three of them afterwards.
 */
#include "CommissionSheets.h"

#include "Tfm_EmployeeCardAndSaleGainDetails.h"
#include "Tfm_EmployeeCardOperateGainDetails.h"
#include "Tfm_EmployeeClassifyTurnoverTotal.h"
#include "Tfm_EmployeeItemTurnoverTotal.h"
#include "Tfm_EmployeeDataSync.h"
#include "Tfm_EmployeeTurnoverGainCalcDetails.h"

#include "core/gui/FunctionRegistry.h"

namespace quellix {

namespace {

// A missing settings interface reads as every switch off and the defaults.
bool on(ITurnoverCalcSettings *settings, bool (ITurnoverCalcSettings::*read)())
{
    // The null check comes first, since calling through a member pointer needs an object.
    return settings && (settings->*read)();
}

int valueOf(ITurnoverCalcSettings *settings, int (ITurnoverCalcSettings::*read)(), int fallback)
{
    return settings ? (settings->*read)() : fallback;
}

} // namespace

void CommissionSheets::Register(FunctionRegistry &systemWin, const CommissionSheetServices &services)
{
    systemWin.RegisterFunction(208, [services](FunctionCall &call) {
        // Without a review interface the sheet still opens, with the modify argument false.
        Tfm_EmployeeCardOperateGainDetails::Execute(services, services.review && services.review->MayModify(), call.parent);
        return true;
    });
    systemWin.RegisterFunction(209, [services](FunctionCall &call) {
        ITurnoverCalcSettings *settings = services.calcSettings;
        using S = ITurnoverCalcSettings;
        // Missing settings read as off, so they are refused here too. The handler reports the
        // refusal through call.message and a false result, before any sheet is created.
        if (!on(settings, &S::PerCategory)) {
            call.message = QStringLiteral("设置了区分项目类别后,才能使用!");
            return false;
        }
        Tfm_EmployeeTurnoverGainCalcDetails::Choice choice;
        // The fallbacks 1, 0 and 1 mean compatibility mode, the whole turnover in one band, and a
        // month starting on day 1.
        choice.calcMode = valueOf(settings, &S::CalcMode, 1);
        choice.sectionMode = valueOf(settings, &S::SectionMode, 0);
        choice.firstDay = valueOf(settings, &S::MonthFirstDay, 1);
        Tfm_EmployeeTurnoverGainCalcDetails::Switches switches;
        switches.distSpecify = on(settings, &S::DistSpecify);
        switches.distBillKind = on(settings, &S::DistBillKind);
        // Tiered counts only together with PerCategory.
        switches.distTurnoverMode = on(settings, &S::PerCategory) && on(settings, &S::Tiered);
        switches.cardTurnover = on(settings, &S::CardTurnover);
        Tfm_EmployeeTurnoverGainCalcDetails::Execute(services, choice, switches, call.parent);
        if (settings) {
            // Mode, section mode and first day are stored once Execute has returned, whatever
            // values choice then holds. The switches are only read, as the interface has no
            // setters for them.
            settings->SetCalcMode(choice.calcMode);
            settings->SetSectionMode(choice.sectionMode);
            settings->SetMonthFirstDay(choice.firstDay);
        }
        return true;
    });
    systemWin.RegisterFunction(715, [services](FunctionCall &call) {
        Tfm_EmployeeDataSync::Execute(services, call.parent);
        return true;
    });
    systemWin.RegisterFunction(212, [services](FunctionCall &call) {
        Tfm_EmployeeCardAndSaleGainDetails::Execute(services, call.parent);
        return true;
    });
}

void CommissionSheets::RegisterTurnoverSummaries(FunctionRegistry &registry, const CommissionSheetServices &services)
{
    registry.RegisterFunction(215, [services](FunctionCall &call) {
        Tfm_EmployeeClassifyTurnoverTotal::Execute(services, call.parent);
        return true;
    });
    registry.RegisterFunction(517, [services](FunctionCall &call) {
        Tfm_EmployeeItemTurnoverTotal::Execute(services, call.parent);
        return true;
    });
}

} // namespace quellix
