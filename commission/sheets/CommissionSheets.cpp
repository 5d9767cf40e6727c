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

bool on(const std::function<bool()> &setting) { return setting && setting(); }

int valueOf(const std::function<int()> &setting, int fallback) { return setting ? setting() : fallback; }

} // namespace

void CommissionSheets::Register(FunctionRegistry &systemWin, const CommissionSheetServices &services)
{
    systemWin.RegisterFunction(208, [services](FunctionCall &call) {
        Tfm_EmployeeCardOperateGainDetails::Execute(services, on(services.mayModify), call.parent);
        return true;
    });
    systemWin.RegisterFunction(209, [services](FunctionCall &call) {
        if (!on(services.perCategory)) {
            call.message = QStringLiteral("设置了区分项目类别后,才能使用!");
            return false;
        }
        Tfm_EmployeeTurnoverGainCalcDetails::Choice choice;
        choice.calcMode = valueOf(services.readCalcMode, 1);
        choice.sectionMode = valueOf(services.readSectionMode, 0);
        choice.firstDay = valueOf(services.readMonthFirstDay, 1);
        Tfm_EmployeeTurnoverGainCalcDetails::Switches switches;
        switches.distSpecify = on(services.distSpecify);
        switches.distBillKind = on(services.distBillKind);
        switches.distTurnoverMode = on(services.perCategory) && on(services.tiered);
        switches.cardTurnover = on(services.cardTurnover);
        Tfm_EmployeeTurnoverGainCalcDetails::Execute(services, choice, switches, call.parent);
        if (services.writeCalcMode)
            services.writeCalcMode(choice.calcMode);
        if (services.writeSectionMode)
            services.writeSectionMode(choice.sectionMode);
        if (services.writeMonthFirstDay)
            services.writeMonthFirstDay(choice.firstDay);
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
