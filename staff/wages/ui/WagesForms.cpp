#include "WagesForms.h"

#include "TfrmEmployeeWage.h"

#include "core/gui/FunctionRegistry.h"

namespace quellix {

void WagesForms::Register(FunctionRegistry &registry, const WagesServices &services)
{
    // The same place in the menu the staff folder gives the number, now with its form.
    FunctionEntry wage(205, QStringLiteral("工资管理"), 200, 80);
    wage.opener = [services](FunctionCall &call) {
        TfrmEmployeeWage form(*services.periods, *services.sheet, *services.sms, *services.host, call.parent);
        form.SetReadOnly(call.readOnly);
        if (form.PreparePeriods())
            form.exec();
        return true;
    };
    registry.Declare(wage);
}

} // namespace quellix
