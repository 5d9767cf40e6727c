#include "StaffForms.h"

#include "Tfm_AttendanceClassSetting.h"
#include "Tfm_AttendanceEmployeeQueueClass.h"
#include "Tfm_EmployeeAttendance.h"
#include "Tfm_EmployeeMonthAttentanceSheet.h"
#include "TfrmEmployeeList.h"
#include "TfrmWageItemList.h"
#include "core/tools/Exceptions.h"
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
    registerAttendance(systemWin, services);
}

void StaffForms::registerAttendance(TdmSystemWin &systemWin, const StaffServices &services)
{
    // The shop chooses its attendance method; the check-work screens of the
    // other method are not built yet.
    auto newMethod = [services] { return services.newAttendance && services.newAttendance(); };
    auto refuse = [](FunctionCall &call, const QString &text) {
        call.message = text;
        return false;
    };
    systemWin.RegisterFunction(602, [services, newMethod, refuse](FunctionCall &call) {
        if (!newMethod())
            return refuse(call, NotYetProvided().message());
        Tfm_AttendanceClassSetting form(services, call.parent);
        form.SetReadOnly(call.readOnly);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(603, [services, newMethod, refuse](FunctionCall &call) {
        if (!newMethod())
            return refuse(call, NotYetProvided().message());
        Tfm_EmployeeAttendance form(services, call.parent);
        form.Prepare();
        form.exec();
        return true;
    });
    for (int id : {604, 606}) {
        systemWin.RegisterFunction(id, [newMethod, refuse](FunctionCall &call) {
            return refuse(call, newMethod() ? QStringLiteral("该模块只能用于考勤旧方式") : NotYetProvided().message());
        });
    }
    systemWin.RegisterFunction(605, [services, newMethod, refuse](FunctionCall &call) {
        if (!newMethod())
            return refuse(call, NotYetProvided().message());
        Tfm_EmployeeMonthAttentanceSheet form(services, call.parent);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(608, [services, newMethod, refuse](FunctionCall &call) {
        if (!newMethod())
            return refuse(call, QStringLiteral("该模块只能用于考勤新方式"));
        Tfm_AttendanceEmployeeQueueClass form(services, call.parent);
        form.SetReadOnly(call.readOnly);
        form.Prepare();
        form.exec();
        return true;
    });
}

} // namespace quellix
