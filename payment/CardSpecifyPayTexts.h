/*
 * Supplies the Chinese wording for paying bill items from a package card, one inline function per
 * text, so a wording is changed in one place. The functions hold no state and may be called in any
 * order. Some return patterns with %1 and %2, which the caller fills in before showing them.
 */
#pragma once

#include <QString>

namespace quellix::specifytext {

// The texts of the package-card item payment, shared by its model and form.
inline QString caption() { return QStringLiteral("套餐卡内指定结算"); }
// A key rather than display text: a stored value is found again only while this name stays the
// same.
inline QString purchasePriceParam() { return QStringLiteral("ACard_UTIBPrice"); }
inline QString usePurchasePrice() { return QStringLiteral("计次项目的销售价格使用计次项目的购买单价"); }
inline QString showOldPackages() { return QStringLiteral("显示已作废或过期的套餐"); }
inline QString showOldAccounts() { return QStringLiteral("显示已作废或过期的金额账户"); }
inline QString allItems() { return QStringLiteral("全部项目"); }
inline QString servicePrefix() { return QStringLiteral("服务) "); }
inline QString productPrefix() { return QStringLiteral("产品) "); }
inline QString cardHeading() { return QStringLiteral("套餐卡"); }
inline QString ordinaryItems() { return QStringLiteral("△普通计次项目"); }
inline QString packagesHeading() { return QStringLiteral("已购买的套餐"); }
inline QString accountsHeading() { return QStringLiteral("附加卡金账户"); }
// With "A" and "B" filled in, this reads "△A [B]".
inline QString packageValid() { return QStringLiteral("△%1 [%2]"); }
inline QString packageExpired() { return QStringLiteral("△(过期)%1 [%2]"); }
inline QString packageVoided() { return QStringLiteral("△(废)%1 [%2]"); }
inline QString accountValid() { return QStringLiteral("△%1%2"); }
inline QString accountVoided() { return QStringLiteral("△(废)%1%2"); }
inline QString headingNote()
{
    // The note tells the cashier to look for the "△" mark, so the tree captions above must keep
    // it.
    return QStringLiteral("说明：选择左侧树形上名称之前有“△”标记的项目之后，在右侧可以看到该项目关联的内容。");
}
inline QString itemUnavailableMark() { return QStringLiteral("[项目不可用]"); }
inline QString itemUnavailable() { return QStringLiteral("本计次项目当前不可用"); }
inline QString countsNegative() { return QStringLiteral("消费次数不能小于零"); }
inline QString countsOverSurplus() { return QStringLiteral("消费次数不能大于项目当前剩余次数"); }
inline QString accountCannotAdd() { return QStringLiteral("该账户已停用或已过期不能做当前操作"); }
inline QString accountCannotRemove() { return QStringLiteral("该账户已作废或已过期不能进行当前操作"); }
inline QString amountNotPositive() { return QStringLiteral("项目数量不能小于等于 0"); }
// Zero is refused for an amount but not for a price.
inline QString priceNegative() { return QStringLiteral("项目单价数值不能小于 0"); }
inline QString countsShort() { return QStringLiteral("项目“%1”剩余次数不足"); }

} // namespace quellix::specifytext
