#include "sale/ui/SaleFunctions.h"

#include "core/gui/FunctionRegistry.h"
#include "core/sys/TDMSys.h"

#include <QMap>

namespace quellix {

namespace {

// Settings row of the cashier: whether the new-style cashier has a right of
// its own.
constexpr int kNewSalePurviewEnabled = 211;

} // namespace

void SaleFunctions::Register(FunctionRegistry &registry, TDMSys &sys)
{
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {214, QStringLiteral("手牌 ＆ 派工角色 设置..."), 200, 30},
            {501, QStringLiteral("前台收银"), 500, 10},
            {508, QStringLiteral("前台收银(新方式)"), 500, 20},
            {607, QStringLiteral("店内收支报表"), 600, 20},
            {716, QStringLiteral("银联POS机操作"), 700, 190, true},
         })
        entries.insert(e.id, e);
    entries[501].recalculates = FunctionEntry::Always;
    entries[508].recalculates = FunctionEntry::Always;
    // The new-style cashier has a right of its own only when the cashier's
    // setting says so; otherwise the old cashier's right decides.
    entries[508].rightOf = [&sys] { return sys.SystemProfile().GetBool(kNewSalePurviewEnabled, false) ? 508 : 501; };
    registry.DeclareAll(entries.values());
}

} // namespace quellix
