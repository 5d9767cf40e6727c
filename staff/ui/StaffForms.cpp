#include "StaffForms.h"

#include "TfrmEmployeeList.h"
#include "TfrmWageItemList.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

void StaffForms::Register(TdmSystemWin &systemWin, const StaffServices &services)
{
    systemWin.RegisterFunction(201, [services](FunctionCall &call) {
        TfrmEmployeeList form(services, call.parent);
        form.SetReadOnly(call.readOnly);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(204, [services](FunctionCall &call) {
        TfrmWageItemList form(services, call.parent);
        form.SetReadOnly(call.readOnly);
        form.Prepare();
        form.exec();
        return true;
    });
}

} // namespace quellix
