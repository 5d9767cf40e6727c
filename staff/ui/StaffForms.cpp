/*
 * Binds function numbers to handlers that open the staff and attendance screens. A handler
 * typically builds its form on the stack over call.parent, runs it modally with exec and returns
 * true once it closes; a refusal puts a text in call.message and returns false. The attendance
 * handlers first ask which method is in force, then open the matching screen or refuse a number
 * that belongs to the other method. The services are copied into the handlers, so what their
 * pointers name has to outlive the registrations.
 */
#include "StaffForms.h"
#include "staff/IAttendanceSettings.h"

#include "staff/StaffStores.h"
#include "Tfm_AttendanceClassSetting.h"
#include "Tfm_AttendanceEmployeeQueueClass.h"
#include "Tfm_EmployeeAttendance.h"
#include "Tfm_EmployeeMonthAttentanceSheet.h"
#include "TfrmCheckWorkClassList.h"
#include "TfrmCheckWorkLogList.h"
#include "TfrmCheckWorkStatusList.h"
#include "TfrmEmployeeList.h"
#include "TfrmWageItemList.h"
#include "core/tools/Exceptions.h"
#include "core/gui/FunctionRegistry.h"
#include "core/gui/IReportListScreens.h"

namespace quellix {

void StaffForms::Register(FunctionRegistry &systemWin, const StaffServices &services)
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

void StaffForms::registerAttendance(FunctionRegistry &systemWin, const StaffServices &services)
{
    // The shop chooses its attendance method: shift classes, roster and
    // punches, or records entered by hand (check-work).
    auto newMethod = [services] { return services.attendance->NewAttendance(); };
    // Both helpers are captured by value, since the handlers run after this method has returned.
    auto refuse = [](FunctionCall &call, const QString &text) {
        call.message = text;
        return false;
    };
    CheckWorkContext checkWork;
    checkWork.system = services.system;
    // Lets a check-work screen open another function by its number. The registry is held by
    // reference and has to outlive the handlers that carry this context.
    checkWork.runFunction = [&systemWin](int functionId, QString &message) {
        return systemWin.RunFunction(functionId, message);
    };
    systemWin.RegisterFunction(602, [services, newMethod](FunctionCall &call) {
        // Asked at each opening and not at registration, so a changed method applies from the next
        // call.
        if (!newMethod()) {
            // Declared before the list, so the store is destroyed after the screen that works on
            // it.
            const auto store = services.stores->CheckWork();
            TfrmCheckWorkClassList list(*store, call.parent);
            list.Reload();
            list.exec();
            return true;
        }
        Tfm_AttendanceClassSetting form(services, call.parent);
        form.SetReadOnly(call.readOnly);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(603, [services, newMethod, checkWork](FunctionCall &call) {
        if (!newMethod()) {
            const auto store = services.stores->CheckWork();
            // Mode 1 with id 0 is the pair mnuNewClick passes for a new record; here the editor
            // opens directly, with no list around it.
            TfrmCheckWorkLogEdit form(*store, checkWork, 1, 0, QString(), call.parent);
            form.exec();
            return true;
        }
        Tfm_EmployeeAttendance form(services, call.parent);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(604, [services, newMethod, refuse, checkWork](FunctionCall &call) {
        // Serves the check-work method only; under the other one the caller gets the text and no
        // window opens.
        if (newMethod())
            return refuse(call, QStringLiteral("该模块只能用于考勤旧方式"));
        const auto store = services.stores->CheckWork();
        TfrmCheckWorkLogList list(*store, checkWork, call.parent);
        list.Reload();
        list.exec();
        return true;
    });
    systemWin.RegisterFunction(606, [services, newMethod, refuse](FunctionCall &call) {
        if (newMethod())
            return refuse(call, QStringLiteral("该模块只能用于考勤旧方式"));
        const auto store = services.stores->CheckWork();
        TfrmCheckWorkStatusList list(*store, call.parent);
        list.Reload();
        list.exec();
        return true;
    });
    // The check-work method's 605 is the list of the database's own
    // attendance reports.
    systemWin.RegisterFunction(605, [services, newMethod](FunctionCall &call) {
        if (!newMethod()) {
            services.reportLists->ShowReportList(605, call.parent);
            return true;
        }
        Tfm_EmployeeMonthAttentanceSheet form(services, call.parent);
        form.Prepare();
        form.exec();
        return true;
    });
    systemWin.RegisterFunction(608, [services, newMethod, refuse](FunctionCall &call) {
        // The test is turned round here: this number is refused under the check-work method.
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
