#pragma once

#include "payment/wallet/Tdm_Alipay.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QStatusBar;
class QTableWidget;

namespace quellix {

// The server's last 300 trades of one wallet beside the shop's own trade rows;
// the chosen paid trade can be given back after an administrator's
// authorisation.
class Tfm_AlipayTradeRecords : public QDialog
{
    Q_OBJECT

public:
    // Asks for the authorisation of a user holding the right to void cashier
    // bills; true when given.
    using Authorize = std::function<bool(QWidget *parent)>;

    Tfm_AlipayTradeRecords(Tdm_Alipay &alipay, int payKind, Authorize authorize, QWidget *parent = nullptr);
    // Raises the server's reason when the list cannot be fetched; the window
    // is not shown then.
    static void Execute(Tdm_Alipay &alipay, int payKind, Authorize authorize, QWidget *parent = nullptr);

    void LoadRecords();
    void RefundCurrent();
    const QList<AlipayTradeRecord> &Records() const { return m_records; }

    QPushButton *Btn_Refund = nullptr;
    QTableWidget *Grid = nullptr;
    QStatusBar *StatusBar_Info = nullptr;

private:
    Tdm_Alipay &m_alipay;
    int m_payKind;
    Authorize m_authorize;
    QList<AlipayTradeRecord> m_records;
};

} // namespace quellix
