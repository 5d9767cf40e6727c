#pragma once

#include "payment/wallet/Tdm_Alipay.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace quellix {

// Gives one paid wallet trade back: asks the server to cancel (or refund)
// it and waits for the result notification; the local trade row is marked
// once the cancellation is confirmed.
class Tfm_AlipayTradeRefund : public QDialog
{
    Q_OBJECT

public:
    enum State { NotCancelled = 0, Waiting = 1, Done = 2, Failed = 3 };

    // `tradeId` above 0 reads the number, amount and time from the local
    // row; otherwise the values given are shown. True when cancelled.
    Tfm_AlipayTradeRefund(Tdm_Alipay &alipay, int tradeId, const QString &tradeNo, int payKind, double money,
                          const QDateTime &tradeTime, bool cancel, QWidget *parent = nullptr);
    static bool Execute(Tdm_Alipay &alipay, int tradeId, const QString &tradeNo, int payKind, double money,
                        const QDateTime &tradeTime, bool cancel, QWidget *parent = nullptr);

    void Refund();
    void TradeNotified(int handle, const QDomDocument &result);
    State CurrentState() const { return m_state; }
    bool Result() const { return m_result; }
    int Seconds() const { return m_seconds; }

    // The pause before the dialog closes after a success or is ready again
    // after a failure.
    static int HoldMSec;

    QLabel *Label_TradeNo = nullptr;
    QLabel *Label_RefundMoney = nullptr;
    QLabel *Label_CreateTime = nullptr;
    QLabel *Label_TradeStatus = nullptr;
    QPushButton *Btn_Refund = nullptr;
    QTimer *Timer_RefreshInfo = nullptr;

protected:
    void reject() override;

private:
    void showState();

    Tdm_Alipay &m_alipay;
    int m_tradeId;
    QString m_tradeNo;
    int m_payKind;
    bool m_cancel;
    State m_state = NotCancelled;
    int m_handle = 0;
    int m_seconds = 0;
    bool m_result = false;
};

} // namespace quellix
