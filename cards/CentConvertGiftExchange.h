#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quellix {

class DbConnection;
class TMemberController;

// Who books a points exchange and when, and how a points deduction the
// server took is given back; start-up implements it over the system module
// and the card-account client.
class ICentConvertContext
{
public:
    virtual ~ICentConvertContext() = default;

    virtual QDateTime Now() = 0; // the business clock
    virtual int UserID() = 0;
    virtual QString UserName() = 0;
    // Takes back a points deduction whose exchange could not be kept here,
    // under the key it was booked with.
    virtual void CancelCentDeduct(int detailId, const QString &bookingKey) = 0;
};

// One exchange of a card's points for gifts as the card-operation window
// prepares it: the card, the chosen gift with its price and stock, the amount
// and the points it costs. Convert books the points on the server first and
// then keeps the exchange row and the lower stock here. The points go under
// a key the exchange's run made, journalled before they are sent: the same
// exchange tried after an answer was lost takes them once.
class CentConvertGiftExchange
{
public:
    static QString StockShortText() { return QStringLiteral(" 库存量不足"); }
    static QString BalanceShortText() { return QStringLiteral("积分余额不足"); }
    static QString UnknownText(const QString &why)
    {
        return QStringLiteral("积分兑换结果未知：%1\n这次兑换的积分可能已在服务器上扣除，请勿交给顾客礼品。"
                              "请在网络恢复后以相同的礼品和数量再次兑换：本机会向服务器核对，不会重复扣积分。")
            .arg(why);
    }

    CentConvertGiftExchange(DbConnection &db, TMemberController &controller, ICentConvertContext &context);

    // Drops any unsaved exchange; a card id of 0 or below leaves the
    // exchange disabled.
    void SetCard(int cardId, const QString &cardNo, double centBalance, const QString &cardTypeName,
                 const QString &memberName);
    bool Enabled() const { return m_cardId > 0; }
    bool Started() const { return m_started; }

    // The gift chosen (0: none); the warnings for the user, which stop nothing.
    QStringList ChooseGift(int giftId);
    void SetAmount(double amount);

    // Checks and books the exchange; raises the refusal. False when no
    // exchange was started or the server booked nothing.
    bool Convert();

    int CardID() const { return m_cardId; }
    int GiftID() const { return m_giftId; }
    double Stock() const { return m_stock; }
    double UnitPrice() const { return m_unitPrice; }
    double Amount() const { return m_amount; }
    double TotalCent() const { return m_totalCent; }
    double CentBalance() const { return m_balance; }

private:
    static double CentOf(double amount, double price) { return amount > 0 && price > 0 ? amount * price : 0; }
    void KeepExchange(double centLeft, const QString &bookingKey);
    // The key the points of this exchange go under: an earlier try of the
    // same card, gift, amount and points left without an outcome keeps its
    // own; else a new one, journalled before it is sent.
    QString OpenRun();
    void DropRun(const QString &bookingKey);

    DbConnection &m_db;
    TMemberController &m_controller;
    ICentConvertContext &m_context;
    int m_cardId = 0;
    QString m_cardNo, m_cardTypeName, m_memberName;
    double m_balance = 0;
    bool m_started = false;
    int m_giftId = 0;
    double m_stock = 0, m_unitPrice = 0, m_amount = 0, m_totalCent = 0;
};

} // namespace quellix
