/*
 * Declares the report and payment functions with the registry, giving number, caption, group and
 * position for each. The rows pass through a map so that a single entry can be adjusted by its
 * number before all are declared together.
 */
#include "ReportsFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

void ReportsFunctions::Register(FunctionRegistry &registry)
{
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {507, QStringLiteral("前台报表"), 500, 30, true},
            {509, QStringLiteral("员工月营业额对比表"), 500, 40},
            {510, QStringLiteral("项目种类月营业额比较表"), 500, 50},
            {511, QStringLiteral("员工日业绩月度比较表"), 500, 60},
            {512, QStringLiteral("日营业月度比较表"), 500, 70},
            {513, QStringLiteral("营业日员工业绩总表"), 500, 80},
            {514, QStringLiteral("营业月份员工业绩总表"), 500, 90},
            {517, QStringLiteral("员工项目业绩汇总表"), 500, 100},
            {609, QStringLiteral("收银账单审核表"), 600, 90},
            {610, QStringLiteral("经营状况"), 600, 100, true},
            {612, QStringLiteral("经营状况加入到上传队列"), 600, 110},
            {613, QStringLiteral("店铺附属记录"), 600, 120},
            {616, QStringLiteral("单据作废历史表..."), 600, 130},
            {617, QStringLiteral("支付宝交易记录..."), 600, 140},
            {618, QStringLiteral("微信支付交易记录..."), 600, 150},
         })
        entries.insert(e.id, e);
    // This has to stand after the inserts and before DeclareAll. Were the row for 609 removed,
    // operator[] would quietly create a default entry in its place.
    entries[609].recalculates = FunctionEntry::Always;
    registry.DeclareAll(entries.values());
}

} // namespace quellix
