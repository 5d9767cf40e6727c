/*
 * Runs the give-back of one trade as a small state machine: NotCancelled, Waiting, then Done or
 * Failed, with Failed returning to NotCancelled for another try. Refund sends the request and
 * keeps the handle it gets; TradeNotified accepts only the result carrying that handle and settles
 * the state. showState draws the status text and the button from the state, so it has to be called
 * after each change. Execute passes notifications to the dialog while it is open and returns
 * whether the trade was given back.
 */
#include "Tfm_AlipayTradeRefund.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

int Tfm_AlipayTradeRefund::HoldMSec = 2000;

Tfm_AlipayTradeRefund::Tfm_AlipayTradeRefund(Tdm_Alipay &alipay, int tradeId, const QString &tradeNo, int payKind,
                                             double money, const QDateTime &tradeTime, bool cancel, QWidget *parent)
    : QDialog(parent), m_alipay(alipay), m_tradeId(tradeId), m_tradeNo(tradeNo), m_payKind(payKind), m_cancel(cancel)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Label_TradeNo = new QLabel(this);
    Label_RefundMoney = new QLabel(this);
    Label_CreateTime = new QLabel(this);
    Label_TradeStatus = new QLabel(this);
    form->addRow(QStringLiteral("交易流水号："), Label_TradeNo);
    form->addRow(QStringLiteral("付款金额："), Label_RefundMoney);
    form->addRow(QStringLiteral("付款时间："), Label_CreateTime);
    form->addRow(QStringLiteral("操作信息："), Label_TradeStatus);
    layout->addLayout(form);
    Btn_Refund = new QPushButton(QStringLiteral("本次交易操作退款"), this);
    layout->addWidget(Btn_Refund);
    connect(Btn_Refund, &QPushButton::clicked, this, &Tfm_AlipayTradeRefund::Refund);
    Timer_RefreshInfo = new QTimer(this);
    Timer_RefreshInfo->setInterval(1000);
    // The timer runs as long as the dialog does and counts only while waiting. Refund resets the
    // count but not the timer, so a request sent 0.7 s after a tick shows 1 second after only 0.3
    // s.
    connect(Timer_RefreshInfo, &QTimer::timeout, this, [this] {
        if (m_state == Waiting) {
            ++m_seconds;
            showState();
        }
    });

    QDateTime time = tradeTime;
    // The row's values replace the arguments, so a caller with a trade id may pass an empty number
    // and 0 as the amount. The number read here is also the one Refund sends.
    if (m_tradeId > 0)
        m_alipay.GetTrade(m_tradeId, m_tradeNo, money, time);
    Label_TradeNo->setText(m_tradeNo);
    Label_RefundMoney->setText(QString::number(money, 'f', 2));
    Label_CreateTime->setText(time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString());
    setWindowTitle(payKind == tpkWeChatPay ? QStringLiteral("‘微信支付’交易退款") : QStringLiteral("‘支付宝’交易退款"));
    showState();
    Timer_RefreshInfo->start();
}

void Tfm_AlipayTradeRefund::showState()
{
    switch (m_state) {
    case NotCancelled:
        Label_TradeStatus->setText(QStringLiteral("未撤销"));
        break;
    case Waiting:
        Label_TradeStatus->setText(m_seconds > 0 ? QStringLiteral("等待撤销结果 已等待：%1 秒").arg(m_seconds)
                                                 : QStringLiteral("等待撤销结果"));
        break;
    case Done:
        Label_TradeStatus->setText(QStringLiteral("撤销成功"));
        break;
    case Failed:
        Label_TradeStatus->setText(QStringLiteral("撤销失败"));
        break;
    }
    Label_TradeStatus->setStyleSheet(m_state == Done ? QStringLiteral("color: green; font-weight: bold")
                                                     : QStringLiteral("color: red; font-weight: bold"));
    Btn_Refund->setEnabled(m_state == NotCancelled);
}

void Tfm_AlipayTradeRefund::Refund()
{
    try {
        // If the request throws, state and handle stay as they were and the button can be pressed
        // again.
        m_handle = m_cancel ? m_alipay.CancelPay(m_payKind, m_tradeNo) : m_alipay.Refund(m_payKind, m_tradeNo);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    m_seconds = 0;
    m_state = Waiting;
    showState();
}

void Tfm_AlipayTradeRefund::TradeNotified(int handle, const QDomDocument &result)
{
    // With 57 awaited, a result for 58 is dropped. Once 57 has been handled the handle is 0, so a
    // repeated 57 is dropped too.
    if (handle == 0 || handle != m_handle)
        return;
    m_handle = 0;
    QString cause;
    if (Tvx_XMLTools::CheckResult(result, cause)) {
        if (m_tradeId > 0)
            m_alipay.MarkRefunded(m_tradeId, handle);
        m_state = Done;
        // Set before the pause, so closing the dialog early still reports success; reject does not
        // ask in this state.
        m_result = true;
        showState();
        QTimer::singleShot(HoldMSec, this, &QDialog::accept);
        return;
    }
    m_state = Failed;
    showState();
    MessageService::error(cause, QString(), this);
    // The whole dialog is held for twice HoldMSec, 4 s by default, counted from the return of the
    // error message. After that a new request can be sent.
    setEnabled(false);
    QTimer::singleShot(2 * HoldMSec, this, [this] {
        setEnabled(true);
        m_state = NotCancelled;
        showState();
    });
}

void Tfm_AlipayTradeRefund::reject()
{
    if (m_state == Done
        || MessageService::question(QStringLiteral("撤销操作还没有完成，确定退出吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes)
        QDialog::reject();
}

bool Tfm_AlipayTradeRefund::Execute(Tdm_Alipay &alipay, int tradeId, const QString &tradeNo, int payKind, double money,
                                    const QDateTime &tradeTime, bool cancel, QWidget *parent)
{
    Tfm_AlipayTradeRefund dialog(alipay, tradeId, tradeNo, payKind, money, tradeTime, cancel, parent);
    // Declared after the dialog and so destroyed before it, because the callback holds the dialog
    // by reference.
    const Tdm_Alipay::TradeWindow hold(
        alipay, [&dialog](int handle, const QDomDocument &result) { dialog.TradeNotified(handle, result); });
    dialog.exec();
    return dialog.Result();
}

} // namespace quellix
