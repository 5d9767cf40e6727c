/*
 * Drives one payment through request, wait, confirmation and optional cancellation as a small
 * state machine. RequestPay and RequestCancel send through Tdm_Alipay and keep the returned
 * handle; Notified accepts only the result carrying that handle, while Tick counts the seconds and
 * gives up at the limit. A paid result is checked against the server's trade list and recorded
 * locally before the state turns Paid, which also supplies the trade number that RequestCancel
 * sends. Reset brings the flow back to Unpaid for another try.
 */
#include "AlipayTradeFlow.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"

#include <cmath>

namespace quellix {

AlipayTradeFlow::AlipayTradeFlow(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney)
    : m_alipay(alipay), m_payKind(payKind), m_money(money), m_beforePreferent(beforePreferentMoney)
{
}

QString AlipayTradeFlow::StateText() const
{
    switch (m_state) {
    case Unpaid:
        return QStringLiteral("未付");
    case WaitingPay:
        return m_seconds > 0 ? QStringLiteral("等待支付完成 已等待：%1 秒").arg(m_seconds) : QStringLiteral("等待支付完成");
    case Paid:
        return QStringLiteral("支付成功");
    case PayFailed:
        return QStringLiteral("支付失败");
    case WaitingCancel:
        return m_seconds > 0 ? QStringLiteral("等待撤销结果 已等待：%1 秒").arg(m_seconds) : QStringLiteral("等待撤销结果");
    case Cancelled:
        return QStringLiteral("撤销成功");
    case CancelFailed:
        return QStringLiteral("撤销失败");
    }
    return QString();
}

QString AlipayTradeFlow::RequestPay(const QString &authCode, double discountRate, const QList<AlipayVoucher> &chosen)
{
    const QString code = authCode.trimmed();
    if (code.isEmpty())
        throw Exception(QStringLiteral("付款码未扫入或填写"));
    try {
        // Building the goods set stands inside the try because it raises for a goods item that
        // cannot be sent; that and a refused request both end in PayFailed. The state turns
        // WaitingPay only once Pay has returned a handle.
        const QDomDocument coupons = m_alipay.BuildCouponGoodsSet(chosen);
        m_handle = m_alipay.Pay(m_payKind, code, m_money, m_beforePreferent, discountRate, coupons);
        m_state = WaitingPay;
        m_seconds = 0;
        return QString();
    } catch (const Exception &e) {
        m_state = PayFailed;
        return e.message();
    }
}

QString AlipayTradeFlow::RequestCancel()
{
    try {
        m_handle = m_alipay.CancelPay(m_payKind, m_tradeNo);
        m_state = WaitingCancel;
        m_seconds = 0;
        return QString();
    } catch (const Exception &e) {
        m_state = CancelFailed;
        return e.message();
    }
}

AlipayTradeFlow::Outcome AlipayTradeFlow::Notified(int handle, const QDomDocument &result)
{
    Outcome outcome;
    // Handle 0 means that nothing is awaited, so a result with handle 0 is refused even while
    // m_handle is 0 too. Clearing m_handle below makes a second delivery of the same result fall
    // out here, as does one that arrives after a timeout.
    if (handle == 0 || handle != m_handle)
        return outcome;
    m_handle = 0;
    outcome.taken = true;
    QString cause;
    if (!Tvx_XMLTools::CheckResult(result, cause)) {
        if (m_state == WaitingPay) {
            m_state = PayFailed;
            m_tradeId = 0;
        } else if (m_state == WaitingCancel) {
            m_state = CancelFailed;
        }
        outcome.failure = cause;
        return outcome;
    }
    const QDomElement root = result.documentElement();
    if (m_state == WaitingPay) {
        const QString tradeNo = root.attribute(QStringLiteral("TradeNo"));
        const double payMoney = root.attribute(QStringLiteral("PayMoney")).toDouble();
        const double receipt = root.attribute(QStringLiteral("ReceiptMoney")).toDouble();
        bool confirmed = false;
        // The confirmation is itself a remote call and can raise. The exception becomes the
        // failure text, so a trade is recorded only after ConfirmPaidTrade has answered true.
        try {
            confirmed = m_alipay.ConfirmPaidTrade(m_payKind, tradeNo, receipt);
        } catch (const Exception &e) {
            cause = e.message();
        }
        if (!confirmed) {
            m_state = PayFailed;
            outcome.failure = cause.isEmpty() ? QStringLiteral("服务器上没有这笔已付款的交易") : cause;
            return outcome;
        }
        m_tradeNo = tradeNo;
        m_tradeId = m_alipay.RecordPaidTrade(tradeNo, handle, m_money, receipt,
                                             root.attribute(QStringLiteral("BuyerLogonID")), m_payKind);
        m_state = Paid;
        if (std::abs(payMoney - receipt) > 0.01)
            outcome.mismatch = QStringLiteral("本次预计扣款 %1 实际扣款 %2，两数值不符，可能是因为未领券或自动领券失败或核销券"
                                              "失败，是否马上作废本次交易?")
                                   .arg(QString::number(m_money, 'f', 2), QString::number(receipt, 'f', 2));
    } else if (m_state == WaitingCancel) {
        m_alipay.MarkRefunded(m_tradeId, handle);
        m_tradeId = 0;
        m_state = Cancelled;
    }
    return outcome;
}

QString AlipayTradeFlow::Tick()
{
    if (m_state != WaitingPay && m_state != WaitingCancel)
        return QString();
    ++m_seconds;
    // With the limit at 120 the 119th tick still waits and the 120th gives up.
    if (m_seconds < WaitLimitSec)
        return QString();
    // The result may still come later: the trade list shows what the server
    // did, and a paid trade can be given back from there.
    m_handle = 0;
    if (m_state == WaitingPay) {
        m_state = PayFailed;
        return QStringLiteral("等待支付结果超时，请在交易记录中核对本次交易");
    }
    m_state = CancelFailed;
    return QStringLiteral("等待撤销结果超时，请在交易记录中核对本次交易");
}

void AlipayTradeFlow::Reset()
{
    m_state = Unpaid;
    m_handle = 0;
    m_seconds = 0;
}

} // namespace quellix
