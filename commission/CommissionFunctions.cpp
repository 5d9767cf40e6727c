/*
 * Builds the menu entries of the commission functions and declares them in one call, with entry
 * 208 tied to a right that is looked up when its test runs, not at registration.
 */
#include "CommissionFunctions.h"

#include "core/gui/FunctionRegistry.h"
#include "core/sys/TDMSys.h"

#include <QMap>

namespace quellix {

void CommissionFunctions::Register(FunctionRegistry &registry, TDMSys &sys)
{
    // Keyed by number, so the entries are declared in ascending order whatever their order in the
    // list, and 208 can be picked out below. That test keeps a reference to `sys`, which must
    // outlive it.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {203, QStringLiteral("员工提成设置"), 200, 20},
            {206, QStringLiteral("业绩提成设置"), 200, 40, true},
            {207, QStringLiteral("会员卡提成设置"), 200, 50},
            {213, QStringLiteral("会员卡办卡充值提成映射为服务项目..."), 200, 60},
            {208, QStringLiteral("会员卡提成明细"), 200, 90},
            {209, QStringLiteral("员工业绩(区分项目类别)提成计算明细"), 200, 100},
            {210, QStringLiteral("员工服务销售汇总"), 200, 120},
            {212, QStringLiteral("员工销售与卡提成明细表"), 200, 130},
            {215, QStringLiteral("员工综合业绩汇总表..."), 200, 140},
         })
        entries.insert(e.id, e);
    // The card commission recalculates only for those who may see the card
    // commission settings.
    entries[208].recalculates = [&sys](const FunctionCall &) { return sys.GetPurview(207) != plRefuse; };
    registry.DeclareAll(entries.values());
}

} // namespace quellix
