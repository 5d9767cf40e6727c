/*
 * Declares the staff function numbers with the dispatcher's registry, collecting them in a map
 * first and handing them over in a single call.
 */
#include "StaffFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

void StaffFunctions::Register(FunctionRegistry &registry)
{
    // The map sorts by function number whatever the order below, so 603 is declared before 608
    // although it is listed after it. A number entered twice would keep only its later entry.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {101, QStringLiteral("单位信息"), 100, 10},
            {102, QStringLiteral("部门信息"), 100, 20},
            {103, QStringLiteral("职务信息"), 100, 30},
            {201, QStringLiteral("员工基本信息"), 200, 10},
            {204, QStringLiteral("工资项目设置"), 200, 70},
            {205, QStringLiteral("工资管理"), 200, 80},
            {211, QStringLiteral("员工工资项目设置"), 200, 110},
            {602, QStringLiteral("班次设置"), 600, 30, true},
            {606, QStringLiteral("考勤评定设置"), 600, 40},
            {608, QStringLiteral("排班"), 600, 50},
            {603, QStringLiteral("考勤登记"), 600, 60},
            {604, QStringLiteral("考勤复核"), 600, 70},
            {605, QStringLiteral("考勤报表"), 600, 80},
         })
        entries.insert(e.id, e);
    registry.DeclareAll(entries.values());
}

} // namespace quellix
