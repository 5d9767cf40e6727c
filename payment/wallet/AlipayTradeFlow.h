#pragma once

#include "Tdm_Alipay.h"

#include <QDomDocument>
#include <QString>

namespace quellix {

// One face-to-face payment of a fixed amount as the payment dialog runs it:
// the request, the wait for its notification, the trade kept once paid, and
// its cancellation while the dialog is open. Free of widgets, so the dialog
// only shows what it says.
class AlipayTradeFlow
{
public:
    enum State { Unpaid = 0, WaitingPay = 1, Paid = 2, PayFailed = 3, WaitingCancel = 4, Cancelled = 5, CancelFailed = 6 };

    // What a notification did.
    struct Outcome
    {
        bool taken = false;     // the awaited handle: the state changed
        QString failure;        // shown after "请求失败："
        QString mismatch;       // the question when asked and received differ
    };

    AlipayTradeFlow(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney);

    State CurrentState() const { return m_state; }
    int TradeId() const { return m_tradeId; }
    QString TradeNo() const { return m_tradeNo; }
    int Seconds() const { return m_seconds; }
    int AwaitedHandle() const { return m_handle; }
    int PayKind() const { return m_payKind; }
    double Money() const { return m_money; }
    // "未付" ... "撤销失败", with the seconds while waiting; good states are
    // shown green.
    QString StateText() const;
    bool StateIsGood() const { return m_state == Paid || m_state == Cancelled; }

    // Raises "付款码未扫入或填写" for an empty code without a change;
    // answers the failure text ('' when the request went out).
    QString RequestPay(const QString &authCode, double discountRate, const QList<AlipayVoucher> &chosen);
    QString RequestCancel();
    Outcome Notified(int handle, const QDomDocument &result);
    // One second more of waiting; a wait past WaitLimitSec gives up on the
    // notification and answers the failure text.
    QString Tick();
    // Back to a new payment of the same amount.
    void Reset();

    // How long a request's notification is awaited.
    int WaitLimitSec = 120;

private:
    Tdm_Alipay &m_alipay;
    int m_payKind;
    double m_money;
    double m_beforePreferent;
    State m_state = Unpaid;
    int m_handle = 0;
    int m_seconds = 0;
    int m_tradeId = 0;
    QString m_tradeNo;
};

} // namespace quellix
