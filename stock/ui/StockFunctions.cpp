/*
 * Declares the stock function numbers, with their titles and groups, to the registry in one call.
 * The entries are first gathered in a map by number, the menu functions from a list and then two
 * bill functions kept out of the menu. Only the declarations are made here; what a number opens is
 * bound by StockForms::Register.
 */
#include "StockFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {

void StockFunctions::Register(FunctionRegistry &registry)
{
    // The map sorts by number, so the order written below is lost: 401, 423, 402 is handed over as
    // 401, 402, 423. Only the fourth value (10, 20, 30) still carries the written order, so a new
    // entry needs a fitting one within its group. A number listed twice would keep just its last
    // entry.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {401, QStringLiteral("供货商管理"), 400, 10},
            {601, QStringLiteral("店内收支"), 600, 10},
            {423, QStringLiteral("产品项目分类"), 400, 20},
            {402, QStringLiteral("产品项目信息"), 400, 30},
            {403, QStringLiteral("采购入库"), 400, 40},
            {405, QStringLiteral("顾客退货入库"), 400, 50},
            {406, QStringLiteral("销售出库"), 400, 60},
            {425, QStringLiteral("领用出库"), 400, 70},
            {408, QStringLiteral("退货供应商出库"), 400, 80},
            {433, QStringLiteral("库存盘点"), 400, 90},
            {431, QStringLiteral("库存调拨(调进)"), 400, 100},
            {434, QStringLiteral("库存调拨(调出)"), 400, 110},
            {432, QStringLiteral("产品调拨申请"), 400, 120},
            {435, QStringLiteral("店铺调拨历史"), 400, 130},
            {436, QStringLiteral("连锁店调拨单价设置"), 400, 140},
            {429, QStringLiteral("上传本地所有库存"), 400, 150, true},
            {430, QStringLiteral("确认库存调拨到本店"), 400, 160},
            {409, QStringLiteral("库存查询"), 400, 170, true},
            {410, QStringLiteral("库存报警"), 400, 180},
            {411, QStringLiteral("采购入库明细表"), 400, 190},
            {412, QStringLiteral("采购入库统计表"), 400, 200},
            {413, QStringLiteral("盘盈入库明细表"), 400, 210},
            {414, QStringLiteral("盘盈入库统计表"), 400, 220},
            {415, QStringLiteral("顾客退货入库明细表"), 400, 230},
            {416, QStringLiteral("顾客退货入库统计表"), 400, 240},
            {417, QStringLiteral("销售出库明细表"), 400, 250},
            {418, QStringLiteral("销售出库统计表"), 400, 260},
            {419, QStringLiteral("盘亏出库明细表"), 400, 270},
            {420, QStringLiteral("盘亏出库统计表"), 400, 280},
            {421, QStringLiteral("退货供应商出库明细表"), 400, 290},
            {422, QStringLiteral("退货供应商出库统计表"), 400, 300},
            {426, QStringLiteral("领用出库明细表"), 400, 310},
            {427, QStringLiteral("领用出库统计表"), 400, 320},
            {424, QStringLiteral("库存统计表"), 400, 330},
            {428, QStringLiteral("产品汇总"), 400, 340},
         })
        entries.insert(e.id, e);
    // Bills opened from other stock forms only, never from the menu.
    for (int hidden : {404, 407}) {
        // These have openers too, for bill types 3 and 4, so they must be declared although the
        // menu doesn't show them. They get no title here.
        FunctionEntry entry;
        entry.id = hidden;
        entry.group = 400;
        entry.inMenu = false;
        entries.insert(hidden, entry);
    }
    registry.DeclareAll(entries.values());
}

} // namespace quellix
