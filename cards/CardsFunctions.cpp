/*
 * Builds the table of member-card functions and hands it to the registry in one call. The entries
 * first go into a map by function number, so that the recalculation rules can be added by number
 * before anything is declared.
 */
#include "CardsFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

namespace {

// Deposits, withdrawals and new cards taken inside the new-style cashier
// (508) leave the recalculation to the cashier.
bool startedOutsideTheCashier(const FunctionCall &call) { return !call.StartedInside(508); }

} // namespace

void CardsFunctions::Register(FunctionRegistry &registry)
{
    // The map holds one entry for each number, so a repeated number would replace the earlier row
    // without notice.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {308, QStringLiteral("会员卡类型设置"), 300, 10},
            {302, QStringLiteral("会员办卡"), 300, 30},
            {309, QStringLiteral("会员卡密码修改"), 300, 40},
            {303, QStringLiteral("会员换卡"), 300, 50},
            {304, QStringLiteral("会员卡挂失"), 300, 60},
            {311, QStringLiteral("会员卡激活"), 300, 70},
            {305, QStringLiteral("会员退卡"), 300, 80},
            {306, QStringLiteral("会员存款"), 300, 90},
            {307, QStringLiteral("会员取款"), 300, 100},
            {313, QStringLiteral("会员卡类型折扣设置"), 300, 110},
            {314, QStringLiteral("重新设置会员卡密码"), 300, 120},
            {315, QStringLiteral("IC制卡"), 300, 130},
            {322, QStringLiteral("可视卡制卡"), 300, 140},
            {334, QStringLiteral("会员卡收服务费"), 300, 150},
            {333, QStringLiteral("套餐卡附加卡金账户种类定制..."), 300, 160},
            {317, QStringLiteral("会员卡操作记录"), 300, 210},
            {318, QStringLiteral("营业日会员卡存、取款明细"), 300, 220},
            {319, QStringLiteral("卡类型统计表"), 300, 230},
            {331, QStringLiteral("会员卡类型办卡汇总表..."), 300, 240},
            {332, QStringLiteral("套餐卡计次剩余汇总表..."), 300, 250},
            {335, QStringLiteral("会员卡特殊操作历史记录..."), 300, 260},
         })
        entries.insert(e.id, e);
    // operator[] creates an empty entry for a number it does not find. Whoever removes a row from
    // the list above must remove its line here too, or a blank function gets declared.
    entries[302].recalculates = startedOutsideTheCashier;
    entries[306].recalculates = startedOutsideTheCashier;
    entries[307].recalculates = startedOutsideTheCashier;
    entries[318].recalculates = FunctionEntry::Always;
    entries[334].recalculates = FunctionEntry::Always;
    // values() comes in ascending function number, so 302 is declared before 308 although the list
    // starts with 308.
    registry.DeclareAll(entries.values());
}

} // namespace quellix
