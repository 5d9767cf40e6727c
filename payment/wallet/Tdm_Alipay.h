#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include "core/tools/Hook.h"

namespace quellix {

class DbConnection;
class ICommonRemoteCall;
class Tdm_DAO;

// The wallets of face-to-face payment; a trade row without a kind is an
// Alipay one.
enum TTradePayKind { tpkAlipay = 1, tpkWeChatPay = 2 };

// One goods item of a single-item voucher, with the local item it maps to
// (0 when the server's item is not known here).
struct AlipayCouponGoods
{
    int itemId = 0;
    QString itemName;
    QString cateName;
    double outPrice = 0;
    double amount = 1;
};

// A single-item voucher (an Alipay_CouponSet row of kind 2) and its goods.
struct AlipayVoucher
{
    int id = 0;
    int oCouponId = 0;
    QString name;
    double money = 0;
    QList<AlipayCouponGoods> goods;

    // "name(amountxprice)" per goods item, "[不确定的项目]" for an unmapped one.
    QString ItemSetText() const;
    // The list prices of the mapped goods added up.
    double BeforePreferentMoney() const;
};

// A trade of the server's list beside the local row of the same number.
struct AlipayTradeRecord
{
    int serverId = 0;
    QString tradeNo;
    double money = 0;
    QString buyerLogonId;
    int status = 0;
    QDateTime tradeTime;
    QDateTime refundTime;
    double receiptMoney = 0;
    int payKind = tpkAlipay;
    // From the local row (0 / empty when the trade has none here).
    int tradeId = 0;
    int billCate = 0;
    QString billCode;

    QString StatusText() const;
    QString BillCateText() const;
    // Asked and received differ by a cent or more.
    bool ReceiptDiffers() const;
};

// The shop's face-to-face wallet payments: every request goes to the makers'
// server as a generic remote call and its outcome comes back later as a
// to-shop notification of category 1 carrying the request's handle, which
// the open trade window takes through OnTradeNotify.
class Tdm_Alipay
{
public:
    // What the wallet module keeps in the common services and the push
    // client; start-up implements it, tests give their own.
    class IContext
    {
    public:
        virtual ~IContext() = default;

        // A fresh notification handle, kept increasing across runs.
        virtual int NextNotifyHandle() = 0;
        virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
        virtual void SetRunParam(const QString &name, const QString &value) = 0;
        // Adds (true) or removes (false) NotifyReceived among the to-shop
        // notification subscribers of category 1.
        virtual void SubscribeToShopNotify(Tdm_Alipay &alipay, bool subscribe) = 0;
    };

    Tdm_Alipay(DbConnection &db, Tdm_DAO &dao, ICommonRemoteCall &remote, IContext &context);
    Tdm_Alipay(const Tdm_Alipay &) = delete;
    Tdm_Alipay &operator=(const Tdm_Alipay &) = delete;

    static QString PayKindName(int payKind);
    // What the callers of the payment dialog say when it gave no trade, and
    // ask before a bill paid by a trade is voided.
    static QString NotChargedText(int payKind);
    static QString VoidQuestion(int payKind);

    // Run parameter Alipay_Dlg_PaySucceedExit: the payment dialog closes by
    // itself after a successful payment.
    bool PaySucceedExit() const;
    void SetPaySucceedExit(bool on);

    // The requests; each answers the handle its result will carry. A refusal
    // of the server raises its reason.
    int Pay(int payKind, const QString &authCode, double money, double beforePreferentMoney, double discountRate,
            const QDomDocument &couponGoodsSet);
    int CancelPay(int payKind, const QString &tradeNo);
    int Refund(int payKind, const QString &tradeNo);
    // The server's last 300 trades of the kind, each beside its local row.
    QList<AlipayTradeRecord> TradeRecords(int payKind);

    void Subscribe();
    void Unsubscribe();
    // Kind 1 (a trade result) goes to OnTradeNotify and is taken; kind 2 (a
    // payment code pushed to the shop) is taken only by an open payment
    // dialog (OnPayCodeNotify).
    bool NotifyReceived(int kind, int handle, const QString &data);
    Hook<void(int handle, const QDomDocument &result)> OnTradeNotify{"Tdm_Alipay::OnTradeNotify", HookUse::Listener};
    Hook<void(const QString &payCode)> OnPayCodeNotify{"Tdm_Alipay::OnPayCodeNotify", HookUse::Listener};

    // An open trade window's hold on the notifications: it takes the events
    // and subscribes, and gives both back on every way out.
    class TradeWindow
    {
    public:
        TradeWindow(Tdm_Alipay &alipay, std::function<void(int, const QDomDocument &)> onTrade,
                    std::function<void(const QString &)> onPayCode = nullptr);
        ~TradeWindow();
        TradeWindow(const TradeWindow &) = delete;
        TradeWindow &operator=(const TradeWindow &) = delete;

    private:
        Tdm_Alipay &m_alipay;
    };

    // A notification is only the server's word passed on: before a trade is
    // kept as paid, the server's own list must hold it as paid for that
    // amount.
    bool ConfirmPaidTrade(int payKind, const QString &tradeNo, double receiptMoney);
    int RecordPaidTrade(const QString &tradeNo, int handle, double money, double receiptMoney, const QString &buyerLogonId,
                        int payKind);
    void MarkRefunded(int tradeId, int handle);
    // The local trade: number, amount and time.
    void GetTrade(int tradeId, QString &tradeNo, double &money, QDateTime &tradeTime);
    // The local trade's wallet (a row without one is an Alipay trade).
    int TradePayKind(int tradeId);

    // The shop's whole-order discount rate (none without such a coupon) and
    // its single-item vouchers in stored order.
    std::optional<double> DiscountRate();
    QList<AlipayVoucher> Vouchers();
    // The CouponGoodsSet document of the chosen vouchers (a null document
    // when none); raises when a goods item cannot be sent.
    QDomDocument BuildCouponGoodsSet(const QList<AlipayVoucher> &chosen);

    // Replaces the coupon tables from the basic information's AlipayCorrData
    // element, in one transaction; a refresh that fails changes nothing.
    void SyncCoupons(const QDomElement &corrData);

private:
    // Adds a fresh handle to the parameters (and, for a refund, the amount
    // after it), sends them and answers the handle.
    int sendForHandle(const QString &verb, QString params, const QString &moneyAfter = QString());
    static QString tradeParams(int payKind, const QString &tradeNo);
    QDomDocument call(const QString &verb, const QString &params);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ICommonRemoteCall &m_remote;
    IContext &m_context;
    bool m_subscribed = false;
};

} // namespace quellix
