/*
 * Declares the menu entries of the service items with the dispatcher; their openers are registered
 * separately.
 */
#include "items/ui/ItemsFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

void ItemsFunctions::Register(FunctionRegistry &registry)
{
    // The map sorts by number, so the entries are declared as 104 to 108 whatever order they are
    // listed in; a repeated number would keep its last entry.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {105, QStringLiteral("服务项目分类"), 100, 40, true},
            {104, QStringLiteral("服务项目信息"), 100, 50},
            {106, QStringLiteral("项目操作(角色)种类设置..."), 100, 60},
            {108, QStringLiteral("项目提成(或业绩)计算模式设置..."), 100, 70},
            {107, QStringLiteral("项目价格设置..."), 100, 80, true},
         })
        entries.insert(e.id, e);
    registry.DeclareAll(entries.values());
}

} // namespace quellix
