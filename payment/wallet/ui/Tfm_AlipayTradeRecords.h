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
    // bills before a trade is given back; start-up implements it over the
    // shell's password dialog.
    class IAuthorize
    {
    public:
        virtual ~IAuthorize() = default;

        // True when given.
        virtual bool Authorize(QWidget *parent) = 0;
    };

    Tfm_AlipayTradeRecords(Tdm_Alipay &alipay, int payKind, IAuthorize &authorize, QWidget *parent = nullptr);
    // Raises the server's reason when the list cannot be fetched; the window
    // is not shown then.
    static void Execute(Tdm_Alipay &alipay, int payKind, IAuthorize &authorize, QWidget *parent = nullptr);

    void LoadRecords();
    void RefundCurrent();
    const QList<AlipayTradeRecord> &Records() const { return m_records; }

    QPushButton *Btn_Refund = nullptr;
    QTableWidget *Grid = nullptr;
    QStatusBar *StatusBar_Info = nullptr;

private:
    Tdm_Alipay &m_alipay;
    int m_payKind;
    IAuthorize &m_authorize;
    QList<AlipayTradeRecord> m_records;
};

} // namespace quellix
