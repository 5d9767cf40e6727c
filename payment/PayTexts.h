/*
 * Supplies the wording for settling a bill: refusals for amounts, card balances, counts and member
 * credit, and a few display names. Each text is an inline function without state, so the callers
 * share one wording and decide themselves when it applies. None has a place to fill in.
 */
#pragma once

#include <QString>

namespace quellix::paytext {

// The payment's own texts, used by the model and its frame.
inline QString notPositive() { return QStringLiteral("输入金额不能小于等于零"); }
inline QString overUnpaid() { return QStringLiteral("支付金额应该小于未结金额"); }
inline QString freeMustClear() { return QStringLiteral("使用“免单”方式结算时需要将未结金额一次结清"); }
inline QString cardShort() { return QStringLiteral("卡内余额不足或信用额的不足"); }
inline QString pointsShort() { return QStringLiteral("卡内积分余额不足"); }
inline QString creditShort() { return QStringLiteral("该会员挂账额度不足"); }
// This text and the two after it word the same bound for different ways of paying: the amount
// before the discount is the ceiling, and reaching it exactly is still allowed.
inline QString presentOverFace() { return QStringLiteral("卡内赠送金额不得大于优惠前的金额"); }
inline QString couponOverFace() { return QStringLiteral("优惠券金额不得大于优惠前的金额"); }
inline QString otherOverFace() { return QStringLiteral("当前结算方式结算金额不得大于优惠前的金额"); }
inline QString timesWrong() { return QStringLiteral("结算次数数值有误"); }
inline QString timesOverCard() { return QStringLiteral("结算次数超出卡内余额"); }
// Asks for an exact match, unlike the text before it, which only names an upper bound.
inline QString timesNotDue() { return QStringLiteral("结算次数应该等于未结次数"); }
inline QString cardUsed() { return QStringLiteral("该卡之前已被用于该方式的支付"); }
inline QString noMoneyCardInfo() { return QStringLiteral("未取到指定储值卡信息"); }
inline QString notFullyPaid() { return QStringLiteral("账单应收款未结清!"); }
// Ends in a colon and a space, so the cause can be appended directly.
inline QString settleFailed() { return QStringLiteral("结算失败: "); }
inline QString countSettleNoDetails() { return QStringLiteral("记次结算不能生成明细"); }
inline QString presentOnlyBatch() { return QStringLiteral("只有批结算才能结算卡赠送"); }
inline QString noTimesDue() { return QStringLiteral("无未结算的次数"); }
inline QString countSettleFirst() { return QStringLiteral("次卡必须最先进行结算"); }
inline QString noPackageCardInfo() { return QStringLiteral("未取到指定通卡信息"); }
inline QString memberCreditedTwice() { return QStringLiteral("该会员在本次支付中已挂账，不能进行第二次挂帐"); }
inline QString noCreditInfo() { return QStringLiteral("未取到会员挂帐账户的信息"); }
inline QString creditFull() { return QStringLiteral("选择的会员挂帐额度已满，请选择其他会员"); }
inline QString noMoneyAccountCard() { return QStringLiteral("未绑定拥有卡金账户的卡"); }
inline QString payModeUnsupported() { return QStringLiteral("不支持的支付方式"); }
inline QString tradeNotGivenBack() { return QStringLiteral("本次交易未能退款，请在交易记录中核对本次交易并退款"); }
inline QString cardMoneyName() { return QStringLiteral("卡金结算"); }
inline QString cardMoneyAccountName() { return QStringLiteral("卡金账户"); }

} // namespace quellix::paytext
