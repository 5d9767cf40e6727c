/*
 * Collects the function entries in a map by number, adjusts one and declares them all together.
 * The map hands them over in ascending number, not in the order written here.
 */
#include "MembersFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

void MembersFunctions::Register(FunctionRegistry &registry)
{
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {301, QStringLiteral("顾客信息管理"), 300, 20},
            {337, QStringLiteral("重新生成全部会员编号"), 300, 170},
            {310, QStringLiteral("会员生日提醒"), 300, 180, true},
            {312, QStringLiteral("会员综合报表"), 300, 190},
            {316, QStringLiteral("会员挂帐操作汇总"), 300, 200},
            {801, QStringLiteral("礼品管理"), 800, 10},
            {802, QStringLiteral("积分兑换"), 800, 20},
            {803, QStringLiteral("积分修改"), 800, 30},
            {804, QStringLiteral("积分兑换礼品明细表"), 800, 40},
            {805, QStringLiteral("积分兑换礼品统计表"), 800, 50},
         })
        entries.insert(e.id, e);
    // 301 has to be in the list above: operator[] would otherwise add a blank entry under that
    // key.
    entries[301].recalculates = FunctionEntry::Always;
    registry.DeclareAll(entries.values());
}

} // namespace quellix
