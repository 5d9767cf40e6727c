/*
 * Builds the payment dialog from Qt widgets and connects it to an AlipayTradeFlow, which holds the
 * state that the dialog shows. Execute opens it and routes trade results and pushed payment codes
 * to TradeNotified and PayCodeNotified; the buttons call RequestPay and RequestCancel, and a
 * one-second timer counts the wait. ShowState redraws the text and decides which controls are
 * usable. A failure or a finished cancellation goes through afterFail, which locks the dialog
 * briefly and then resets the flow for another try. The caller gets the trade id if the dialog
 * closed as Paid, otherwise 0.
 */
#include "Tfm_AlipayTradeDlg.h"

#include "core/gui/MediaModule.h"

#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

// Milliseconds the dialog stays locked after a failure or a cancellation. The 100 ms of
// Timer_AfterFail come before it, so with 2000 a new payment can start about 2.1 seconds after
// that timer is started.
int Tfm_AlipayTradeDlg::HoldMSec = 2000;

// The panel of one voucher is built with empty labels. loadCoupons fills it through the setters,
// and RequestPay later reads only its check box.
Tfrm_AlipaySimpleItemCoupon::Tfrm_AlipaySimpleItemCoupon(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    Label_Name = new QLabel(this);
    Label_Money = new QLabel(this);
    Label_BeforePreferentMoney = new QLabel(this);
    Label_ItemSet = new QLabel(this);
    Label_ItemSet->setWordWrap(true);
    grid->addWidget(new QLabel(QStringLiteral("券名称："), this), 0, 0);
    grid->addWidget(Label_Name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("券金额："), this), 1, 0);
    grid->addWidget(Label_Money, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("优惠前："), this), 2, 0);
    grid->addWidget(Label_BeforePreferentMoney, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("券内项目："), this), 3, 0, Qt::AlignTop);
    grid->addWidget(Label_ItemSet, 3, 1);
    CheckBox_ShouldConsume = new QCheckBox(QStringLiteral("核销此券"), this);
    grid->addWidget(CheckBox_ShouldConsume, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

void Tfrm_AlipaySimpleItemCoupon::SetName(const QString &text) { Label_Name->setText(text); }
void Tfrm_AlipaySimpleItemCoupon::SetMoney(double money) { Label_Money->setText(QString::number(money, 'f', 2) + QStringLiteral(" 元")); }
void Tfrm_AlipaySimpleItemCoupon::SetBeforePreferentMoney(double money)
{
    Label_BeforePreferentMoney->setText(QString::number(money, 'f', 2) + QStringLiteral(" 元"));
}
void Tfrm_AlipaySimpleItemCoupon::SetItemSet(const QString &text) { Label_ItemSet->setText(text); }
bool Tfrm_AlipaySimpleItemCoupon::ShouldConsume() const { return CheckBox_ShouldConsume->isChecked(); }

// Coupons are offered only when the caller allows them and the wallet is Alipay, and loadCoupons
// may still turn them off. Prepare runs after the widgets and connections exist because it writes
// to them, and the one-second timer starts last.
Tfm_AlipayTradeDlg::Tfm_AlipayTradeDlg(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney,
                                       bool allowCoupons, QWidget *parent)
    : QDialog(parent), m_alipay(alipay), m_flow(alipay, payKind, money, beforePreferentMoney),
      m_allowCoupons(allowCoupons && payKind == tpkAlipay)
{
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left);

    auto *top = new QGroupBox(this);
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(new QLabel(QStringLiteral("本次付款金额："), top));
    Label_Money = new QLabel(top);
    QFont big = Label_Money->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label_Money->setFont(big);
    topRow->addWidget(Label_Money);
    topRow->addStretch();
    left->addWidget(top);

    GroupBox_Code = new QGroupBox(this);
    auto *codeRow = new QHBoxLayout(GroupBox_Code);
    codeRow->addWidget(new QLabel(QStringLiteral("付款码"), GroupBox_Code));
    Edit_AuthCode = new QLineEdit(GroupBox_Code);
    Edit_AuthCode->setMinimumWidth(220);
    codeRow->addWidget(Edit_AuthCode, 1);
    Btn_QRCode = new QToolButton(GroupBox_Code);
    Btn_QRCode->setText(QStringLiteral("扫描"));
    codeRow->addWidget(Btn_QRCode);
    left->addWidget(GroupBox_Code);

    auto *payBox = new QGroupBox(QStringLiteral("2.支付操作"), this);
    auto *payGrid = new QGridLayout(payBox);
    payGrid->addWidget(new QLabel(QStringLiteral("本次付款状态："), payBox), 0, 0);
    Label_TradeStatus = new QLabel(payBox);
    payGrid->addWidget(Label_TradeStatus, 0, 1);
    Label_TradeNo = new QLabel(payBox);
    payGrid->addWidget(Label_TradeNo, 1, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    Btn_RequestPay = new QPushButton(QStringLiteral("请求马上付款"), payBox);
    Btn_RequestCancel = new QPushButton(QStringLiteral("撤销本次付款"), payBox);
    buttons->addWidget(Btn_RequestPay);
    buttons->addWidget(Btn_RequestCancel);
    payGrid->addLayout(buttons, 2, 0, 1, 2);
    CheckBox_PaySucceedExit = new QCheckBox(QStringLiteral("支付成功后直接退出"), payBox);
    payGrid->addWidget(CheckBox_PaySucceedExit, 3, 0, 1, 2);
    payGrid->setColumnStretch(1, 1);
    left->addWidget(payBox);
    left->addStretch();

    GroupBox_Coupon = new QGroupBox(QStringLiteral("3.折扣券和代金券的核销"), this);
    GroupBox_Coupon->setMinimumWidth(300);
    auto *couponBox = new QVBoxLayout(GroupBox_Coupon);
    Label_Coupon_Discount = new QLabel(GroupBox_Coupon);
    CheckBox_Coupon_Discount = new QCheckBox(QStringLiteral("核销‘全场折扣券’"), GroupBox_Coupon);
    Label_SimpleItemCoupon = new QLabel(QStringLiteral("单品折扣券"), GroupBox_Coupon);
    couponBox->addWidget(Label_Coupon_Discount);
    couponBox->addWidget(CheckBox_Coupon_Discount);
    couponBox->addWidget(Label_SimpleItemCoupon);
    ScrollBox = new QScrollArea(GroupBox_Coupon);
    ScrollBox->setWidgetResizable(true);
    auto *stack = new QWidget(ScrollBox);
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    // A fixed number of panels is created up front and reused. loadCoupons fills panel i from
    // m_vouchers[i] and hides the panels left over, so the two indexes must stay in step.
    for (int i = 0; i < VoucherFrames; ++i) {
        Frames[i] = new Tfrm_AlipaySimpleItemCoupon(stack);
        stackLayout->addWidget(Frames[i]);
    }
    stackLayout->addStretch();
    ScrollBox->setWidget(stack);
    couponBox->addWidget(ScrollBox, 1);
    outer->addWidget(GroupBox_Coupon);

    Timer_RefreshInfo = new QTimer(this);
    Timer_RefreshInfo->setInterval(1000);
    Timer_AfterFail = new QTimer(this);
    Timer_AfterFail->setInterval(100);
    Timer_AfterFail->setSingleShot(true);
    // Tick does nothing outside the two waiting states, so the timer can run for the whole life of
    // the dialog. On a timeout the flow has already left the waiting state, so a tick that fires
    // while the error message is open does not report it a second time.
    connect(Timer_RefreshInfo, &QTimer::timeout, this, [this] {
        const QString timedOut = m_flow.Tick();
        ShowState();
        if (!timedOut.isEmpty())
            failed(timedOut);
    });
    connect(Timer_AfterFail, &QTimer::timeout, this, &Tfm_AlipayTradeDlg::afterFail);
    connect(Btn_RequestPay, &QPushButton::clicked, this, &Tfm_AlipayTradeDlg::RequestPay);
    connect(Btn_RequestCancel, &QPushButton::clicked, this, &Tfm_AlipayTradeDlg::RequestCancel);
    connect(Btn_QRCode, &QToolButton::clicked, this, [this] {
        const QString caption = m_flow.PayKind() == tpkAlipay ? QStringLiteral("扫描‘支付宝’付款二维码")
                                                              : QStringLiteral("扫描‘微信支付’付款二维码");
        try {
            // If the scan raises, setText is not reached and the field keeps its text. Either way
            // the focus then moves to the pay button while that is usable.
            Edit_AuthCode->setText(MediaModule::ScanQRCode(caption, this));
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), this);
        }
        if (Btn_RequestPay->isEnabled())
            Btn_RequestPay->setFocus();
    });
    connect(CheckBox_PaySucceedExit, &QCheckBox::toggled, this, [this](bool on) {
        // Prepare sets the box from the stored parameter, and that can fire toggled as well. The
        // flag keeps such a change from being written straight back; only a change by the user is
        // stored.
        if (m_prepared)
            m_alipay.SetPaySucceedExit(on);
    });
    Prepare();
    Timer_RefreshInfo->start();
}

Tfm_AlipayTradeDlg::~Tfm_AlipayTradeDlg() { MediaModule::FreeQRCodeReader(); }

void Tfm_AlipayTradeDlg::Prepare()
{
    m_prepared = false;
    Label_Money->setText(QString::number(m_flow.Money(), 'f', 2) + QLatin1Char(' '));
    Edit_AuthCode->clear();
    CheckBox_PaySucceedExit->setChecked(m_alipay.PaySucceedExit());
    // This has to come before setVisible below: loadCoupons clears m_allowCoupons when the shop
    // has neither a discount nor a voucher, and the whole group is then hidden.
    if (m_allowCoupons)
        loadCoupons();
    GroupBox_Coupon->setVisible(m_allowCoupons);
    const bool alipay = m_flow.PayKind() == tpkAlipay;
    setWindowTitle(alipay ? QStringLiteral("‘支付宝-当面付’付款") : QStringLiteral("‘微信支付’付款"));
    GroupBox_Code->setTitle(alipay ? QStringLiteral("1.扫入(或录入)支付宝钱包付款码")
                                   : QStringLiteral("1.扫入(或录入)微信钱包付款码"));
    m_prepared = true;
    ShowState();
    adjustSize();
}

void Tfm_AlipayTradeDlg::loadCoupons()
{
    bool hasCoupons = false;
    m_discountRate = m_alipay.DiscountRate();
    if (!m_discountRate) {
        Label_Coupon_Discount->setText(QStringLiteral("无全场折扣"));
        CheckBox_Coupon_Discount->setEnabled(false);
    } else {
        Label_Coupon_Discount->setText(QStringLiteral("全场 %1 折").arg(FormatFloat(QStringLiteral("0.##"), *m_discountRate)));
        hasCoupons = true;
    }
    // Vouchers beyond the number of panels are dropped here, so they can be neither seen nor
    // chosen. Their stored order decides which ones stay.
    m_vouchers = m_alipay.Vouchers().mid(0, VoucherFrames);
    for (int i = 0; i < VoucherFrames; ++i) {
        Tfrm_AlipaySimpleItemCoupon *frame = Frames[i];
        if (i >= m_vouchers.size()) {
            frame->hide();
            continue;
        }
        const AlipayVoucher &v = m_vouchers[i];
        frame->CouponID = v.id;
        frame->SetName(v.name);
        frame->SetMoney(v.money);
        frame->SetItemSet(v.ItemSetText());
        frame->SetBeforePreferentMoney(v.BeforePreferentMoney());
        frame->show();
    }
    if (!m_vouchers.isEmpty())
        hasCoupons = true;
    else {
        Label_SimpleItemCoupon->setText(QStringLiteral("单品折扣券 (无)"));
        ScrollBox->hide();
    }
    // RequestPay tests the same flag, so clearing it also keeps the hidden check boxes from having
    // any effect on the request.
    if (!hasCoupons)
        m_allowCoupons = false;
}

void Tfm_AlipayTradeDlg::ShowState()
{
    const auto state = m_flow.CurrentState();
    Label_TradeStatus->setText(m_flow.StateText());
    Label_TradeStatus->setStyleSheet(m_flow.StateIsGood() ? QStringLiteral("color: green; font-weight: bold")
                                                          : QStringLiteral("color: red; font-weight: bold"));
    Label_TradeNo->setText(state == AlipayTradeFlow::Paid ? QStringLiteral("交易流水号：") + m_flow.TradeNo() : QString());
    // Paying is open only in Unpaid and cancelling only in Paid. While a result is awaited both
    // are locked, which keeps a second request from replacing the awaited handle; after a failure
    // they stay locked until afterFail has reset the flow.
    const bool idle = state == AlipayTradeFlow::Unpaid;
    Edit_AuthCode->setEnabled(idle);
    Btn_QRCode->setEnabled(idle);
    Btn_RequestPay->setEnabled(idle);
    Btn_RequestCancel->setEnabled(state == AlipayTradeFlow::Paid);
}

// Takes both refused requests and failed or overdue results. The state is redrawn before the
// message so the cashier sees it behind the text, and the timer that leads to the reset starts
// only after the message call has returned.
void Tfm_AlipayTradeDlg::failed(const QString &text)
{
    ShowState();
    MessageService::error(QStringLiteral("请求失败：") + text, QString(), this);
    Timer_AfterFail->start();
}

void Tfm_AlipayTradeDlg::RequestPay()
{
    const QString code = Edit_AuthCode->text().trimmed();
    // The flow raises an exception for an empty code. Testing it here gives a plain hint instead
    // and leaves the state Unpaid, so the cashier can go on at once without the lock of afterFail.
    if (code.isEmpty()) {
        MessageService::warning(QStringLiteral("付款码未扫入或填写"), MessageService::hintCaption(), this);
        return;
    }
    QList<AlipayVoucher> chosen;
    for (int i = 0; i < m_vouchers.size(); ++i)
        if (m_allowCoupons && Frames[i]->ShouldConsume())
            chosen << m_vouchers[i];
    // A rate of 1.0 stands for no discount. It is sent when coupons are off, when no whole-order
    // coupon is stored and when its box is not ticked.
    const double rate = m_allowCoupons && m_discountRate && CheckBox_Coupon_Discount->isChecked() ? *m_discountRate : 1.0;
    const QString failure = m_flow.RequestPay(code, rate, chosen);
    if (!failure.isEmpty()) {
        failed(failure);
        return;
    }
    ShowState();
}

// Runs from the button and from a yes to the mismatch question. An empty failure text only means
// that the request went out; whether the trade was cancelled comes later through TradeNotified.
void Tfm_AlipayTradeDlg::RequestCancel()
{
    const QString failure = m_flow.RequestCancel();
    if (!failure.isEmpty()) {
        failed(failure);
        return;
    }
    ShowState();
}

void Tfm_AlipayTradeDlg::TradeNotified(int handle, const QDomDocument &result)
{
    const AlipayTradeFlow::Outcome outcome = m_flow.Notified(handle, result);
    // A result for another handle, such as one that comes after the wait was given up, is dropped
    // without touching the screen.
    if (!outcome.taken)
        return;
    if (!outcome.failure.isEmpty()) {
        failed(outcome.failure);
        return;
    }
    ShowState();
    // A finished cancellation takes the same route as a failure, but without a message: the
    // cashier reads the green state during the pause, then the dialog is ready for a new payment
    // of the same amount.
    if (m_flow.CurrentState() == AlipayTradeFlow::Cancelled) {
        Timer_AfterFail->start();
        return;
    }
    if (m_flow.CurrentState() != AlipayTradeFlow::Paid)
        return;
    // A yes sends the cancellation and returns before accept, so the dialog stays open for its
    // result even when the box for leaving after payment is ticked. A no keeps the trade as paid.
    if (!outcome.mismatch.isEmpty()
        && MessageService::question(outcome.mismatch, MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes) {
        RequestCancel();
        return;
    }
    if (CheckBox_PaySucceedExit->isChecked())
        accept();
}

void Tfm_AlipayTradeDlg::PayCodeNotified(const QString &payCode)
{
    // A code pushed while a payment is running or finished is ignored, so it cannot replace the
    // one in use. In Unpaid it only fills the field; the cashier still has to start the payment.
    if (m_flow.CurrentState() != AlipayTradeFlow::Unpaid)
        return;
    Edit_AuthCode->setText(payCode);
    if (Btn_RequestPay->isEnabled())
        Btn_RequestPay->setFocus();
}

void Tfm_AlipayTradeDlg::afterFail()
{
    // The interface is held a moment so the cashier reads the outcome; the
    // notifications that come meanwhile wait in the notification service.
    setEnabled(false);
    // Passing this as the context ties the call to the dialog: if the dialog is destroyed during
    // the pause, Qt does not run the lambda on a dead object. Resetting the flow before ShowState
    // is what makes the code field and the pay button usable again.
    QTimer::singleShot(HoldMSec, this, [this] {
        setEnabled(true);
        m_flow.Reset();
        Edit_AuthCode->clear();
        ShowState();
        Edit_AuthCode->setFocus();
    });
}

// Leaving while a result is awaited asks first, since the payment or cancellation may still go
// through on the server. The failed and cancelled states ask whether to leave without a payment.
// Unpaid and Paid close without a question.
bool Tfm_AlipayTradeDlg::mayClose()
{
    switch (m_flow.CurrentState()) {
    case AlipayTradeFlow::WaitingPay:
    case AlipayTradeFlow::WaitingCancel:
        return MessageService::question(QStringLiteral("正在等待请求结果返回，直接退出可能导致不良后果，确认退出吗?"),
                                        MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes;
    case AlipayTradeFlow::PayFailed:
    case AlipayTradeFlow::Cancelled:
    case AlipayTradeFlow::CancelFailed:
        return MessageService::question(QStringLiteral("当前尚未进行支付，确定退出支付吗?"), MessageService::hintCaption(),
                                        MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes;
    default:
        return true;
    }
}

// Escape and the window's close button both reach a QDialog through reject, so the question covers
// them. The accept call after a successful payment does not pass here and never asks.
void Tfm_AlipayTradeDlg::reject()
{
    if (mayClose())
        QDialog::reject();
}

int Tfm_AlipayTradeDlg::Execute(Tdm_Alipay &alipay, int payKind, double money, double beforePreferentMoney,
                                bool allowCoupons, QWidget *parent)
{
    Tfm_AlipayTradeDlg dialog(alipay, payKind, money, beforePreferentMoney, allowCoupons, parent);
    // Declared after the dialog, so it is destroyed before it: the hooks that refer to the dialog
    // are removed while it still exists. Swapping the two lines would leave them pointing at a
    // destroyed dialog for a moment.
    const Tdm_Alipay::TradeWindow hold(
        alipay, [&dialog](int handle, const QDomDocument &result) { dialog.TradeNotified(handle, result); },
        [&dialog](const QString &code) { dialog.PayCodeNotified(code); });
    dialog.exec();
    // The state is tested along with the id because only Paid means a kept trade. A dialog closed
    // while still waiting, or after a cancellation, gives 0, and the caller has to treat that as
    // no payment recorded.
    return dialog.Flow().CurrentState() == AlipayTradeFlow::Paid ? dialog.Flow().TradeId() : 0;
}

} // namespace quellix
