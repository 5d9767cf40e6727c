#pragma once

#include "payment/wallet/AlipayTradeFlow.h"

#include <QDialog>
#include <QFrame>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace quellix {

// One single-item voucher offered with the payment.
class Tfrm_AlipaySimpleItemCoupon : public QFrame
{
    Q_OBJECT

public:
    explicit Tfrm_AlipaySimpleItemCoupon(QWidget *parent = nullptr);

    void SetName(const QString &text);
    void SetMoney(double money);
    void SetBeforePreferentMoney(double money);
    void SetItemSet(const QString &text);
    bool ShouldConsume() const;

    int CouponID = 0;
    QLabel *Label_Name = nullptr;
    QLabel *Label_Money = nullptr;
    QLabel *Label_BeforePreferentMoney = nullptr;
    QLabel *Label_ItemSet = nullptr;
    QCheckBox *CheckBox_ShouldConsume = nullptr;
};

// Takes one Alipay or WeChat Pay payment of a given amount: the cashier scans
// or types the customer's payment code, the server charges it and its result
// notification is awaited; a paid trade is kept and can be cancelled while
// the dialog is open.
class Tfm_AlipayTradeDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int VoucherFrames = 10;

    Tfm_AlipayTradeDlg(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney, bool allowCoupons,
                       QWidget *parent = nullptr);
    ~Tfm_AlipayTradeDlg() override;

    // The kept trade's id when the payment succeeded, else 0.
    static int Execute(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney, bool allowCoupons,
                       QWidget *parent = nullptr);

    void Prepare();
    void RequestPay();
    void RequestCancel();
    void TradeNotified(int handle, const QDomDocument &result);
    void PayCodeNotified(const QString &payCode);
    void ShowState();

    AlipayTradeFlow &Flow() { return m_flow; }
    bool CouponsShown() const { return m_allowCoupons; }
    // The hold after a failure before a new payment can start.
    static int HoldMSec;

    QGroupBox *GroupBox_Code = nullptr;
    QLineEdit *Edit_AuthCode = nullptr;
    QToolButton *Btn_QRCode = nullptr;
    QLabel *Label_TradeStatus = nullptr;
    QLabel *Label_TradeNo = nullptr;
    QPushButton *Btn_RequestPay = nullptr;
    QPushButton *Btn_RequestCancel = nullptr;
    QCheckBox *CheckBox_PaySucceedExit = nullptr;
    QLabel *Label_Money = nullptr;
    QGroupBox *GroupBox_Coupon = nullptr;
    QLabel *Label_Coupon_Discount = nullptr;
    QCheckBox *CheckBox_Coupon_Discount = nullptr;
    QLabel *Label_SimpleItemCoupon = nullptr;
    QScrollArea *ScrollBox = nullptr;
    Tfrm_AlipaySimpleItemCoupon *Frames[VoucherFrames] = {};
    QTimer *Timer_RefreshInfo = nullptr;
    QTimer *Timer_AfterFail = nullptr;

protected:
    // Every way out but a paid close asks first (the close box comes here too).
    void reject() override;

private:
    void loadCoupons();
    void failed(const QString &text);
    void afterFail();
    bool mayClose();

    Tdm_Alipay &m_alipay;
    AlipayTradeFlow m_flow;
    bool m_allowCoupons;
    bool m_prepared = false;
    std::optional<double> m_discountRate;
    QList<AlipayVoucher> m_vouchers;
};

} // namespace quellix
