#include "WagesForms.h"

#include "TfrmEmployeeWage.h"

#include "core/gui/FunctionRegistry.h"

namespace quellix {

void WagesForms::Register(FunctionRegistry &registry, const WagesServices &services)
{
    // The staff folder declares 205's place in the menu; this gives it its form.
    registry.RegisterFunction(205, [services](FunctionCall &call) {
        TfrmEmployeeWage form(*services.periods, *services.sheet, *services.sms, *services.host, call.parent);
        form.SetReadOnly(call.readOnly);
        if (form.PreparePeriods())
            form.exec();
        return true;
    });
}

} // namespace quellix
