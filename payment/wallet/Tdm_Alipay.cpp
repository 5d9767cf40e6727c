/*
 * Carries the wallet payments between the shop's database, the remote server and the open trade
 * window. A request gets a fresh notification handle, goes out through call, and returns that
 * handle; the result arrives later in NotifyReceived, which parses it and passes it to the hook a
 * TradeWindow has set. ConfirmPaidTrade reads the server's trade list again before a payment is
 * recorded through Tdm_DAO. The coupon half works from two local tables: SyncCoupons refills them
 * from the server, Vouchers and DiscountRate read them, and BuildCouponGoodsSet turns the chosen
 * vouchers into the XML that Pay sends.
 */
#include "Tdm_Alipay.h"

#include "core/common/ICommonRemoteCall.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// The server's key table of the shop's items.
constexpr int kItemKeyTable = 46;

// Amounts go to the server with exactly two decimals and a point whatever the locale: 12.5 becomes
// "12.50".
QString money2(double value) { return QString::number(value, 'f', 2); }

} // namespace

// The price is shown with at most two decimals and no trailing zeros, so one piece at 12.50 reads
// "name(1x12.5)". An unmapped item has no local name or price to show and gets the fixed text
// instead.
QString AlipayVoucher::ItemSetText() const
{
    QStringList pieces;
    for (const AlipayCouponGoods &g : goods) {
        if (g.itemId < 1)
            pieces << QStringLiteral("[不确定的项目]");
        else
            pieces << QStringLiteral("%1(%2x%3)").arg(g.itemName, QString::number(g.amount),
                                                     FormatFloat(QStringLiteral("0.##"), g.outPrice));
    }
    return pieces.join(QLatin1Char(','));
}

// Each mapped goods row adds its price once, without the amount; SyncCoupons stores rows with
// amount 1. Unmapped items are left out, so the sum can be lower than the voucher's real list
// price, and a voucher without mapped goods gives 0.
double AlipayVoucher::BeforePreferentMoney() const
{
    double sum = 0;
    for (const AlipayCouponGoods &g : goods)
        if (g.itemId >= 1)
            sum += g.outPrice;
    return sum;
}

QString AlipayTradeRecord::StatusText() const
{
    return status == 1 ? QStringLiteral("已付款") : status == 2 ? QStringLiteral("已退款") : QString();
}

QString AlipayTradeRecord::BillCateText() const
{
    switch (billCate) {
    case 1:
        return QStringLiteral("消费账单");
    case 2:
        return QStringLiteral("存款单");
    case 3:
        return QStringLiteral("挂账还款");
    default:
        return QStringLiteral("[无账单]");
    }
}

// The small allowance is needed because a difference of one cent can come out just below 0.01 in
// binary: 10.01 - 10.00 gives about 0.0099999999999998, which a plain comparison with 0.01 would
// miss.
bool AlipayTradeRecord::ReceiptDiffers() const { return std::abs(money - receiptMoney) >= 0.01 - 1e-9; }

Tdm_Alipay::Tdm_Alipay(DbConnection &db, Tdm_DAO &dao, ICommonRemoteCall &remote, IContext &context)
    : m_db(db), m_dao(dao), m_remote(remote), m_context(context)
{
}

// Any kind other than tpkWeChatPay gets the Alipay wording, here and in the two other text methods
// that take a kind.
QString Tdm_Alipay::NotChargedText(int payKind)
{
    return payKind == tpkWeChatPay ? QStringLiteral("‘微信支付’未进行扣款或扣款未成功")
                                   : QStringLiteral("‘支付宝’未进行扣款或扣款未成功");
}

QString Tdm_Alipay::VoidQuestion(int payKind)
{
    return payKind == tpkWeChatPay ? QStringLiteral("本单使用了微信支付进行支付，确定微信支付退款吗?")
                                   : QStringLiteral("本单使用了支付宝进行支付，确定支付宝退款吗?");
}

bool Tdm_Alipay::PaySucceedExit() const
{
    // Without a stored value the option counts as on. A stored text that is not a number converts
    // to 0 and reads as off.
    const QString value = m_context.GetRunParam(QStringLiteral("Alipay_Dlg_PaySucceedExit"), QStringLiteral("1"));
    return value.trimmed().toInt() > 0;
}

void Tdm_Alipay::SetPaySucceedExit(bool on)
{
    m_context.SetRunParam(QStringLiteral("Alipay_Dlg_PaySucceedExit"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Tdm_Alipay::PayKindName(int payKind)
{
    return payKind == tpkWeChatPay ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
}

// The single way out to the server. A reply without a root element and a reply that CheckResult
// rejects both raise, so callers can read documentElement of what they get without testing it
// again.
QDomDocument Tdm_Alipay::call(const QString &verb, const QString &params)
{
    QDomDocument reply = m_remote.CommonRemoteCall(verb, params, QString());
    if (reply.isNull() || reply.documentElement().isNull())
        throw Exception(QStringLiteral("远程调用失败"));
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    return reply;
}

int Tdm_Alipay::sendForHandle(const QString &verb, QString params, const QString &moneyAfter)
{
    // The handle is drawn before the call because it has to travel with the request for the later
    // notification to name it. If the call raises, the handle is used up and never returned, so no
    // caller waits for it.
    const int handle = m_context.NextNotifyHandle();
    Tvx_StrTools::SetParamValue(params, QStringLiteral("NotifyHandle"), QString::number(handle));
    // The test is for a null string, not an empty one: CancelPay leaves the argument out and sends
    // no Money, while Refund passes "0" and does send it.
    if (!moneyAfter.isNull())
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Money"), moneyAfter);
    call(verb, params);
    return handle;
}

int Tdm_Alipay::Pay(int payKind, const QString &authCode, double money, double beforePreferentMoney,
                    double discountRate, const QDomDocument &couponGoodsSet)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("StationID"), QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("authcode"), authCode.trimmed());
    Tvx_StrTools::SetParamValue(params, QStringLiteral("money"), money2(money));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("BeforePreferentMoney"), money2(beforePreferentMoney));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("DiscountRate"), money2(discountRate));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PayKind"), QString::number(payKind));
    // BuildCouponGoodsSet gives a null document when no voucher was chosen, and the parameter is
    // then left out entirely. The -1 writes the XML without line breaks or indentation, so it
    // stays one compact parameter value.
    if (!couponGoodsSet.isNull())
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CouponGoodsSet"), couponGoodsSet.toString(-1));
    return sendForHandle(QStringLiteral("alipay_pay"), params);
}

QString Tdm_Alipay::tradeParams(int payKind, const QString &tradeNo)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("StationID"), QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("tradeno"), tradeNo);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PayKind"), QString::number(payKind));
    return params;
}

int Tdm_Alipay::CancelPay(int payKind, const QString &tradeNo)
{
    return sendForHandle(QStringLiteral("alipay_cancel"), tradeParams(payKind, tradeNo));
}

int Tdm_Alipay::Refund(int payKind, const QString &tradeNo)
{
    // The refund names its amount after the handle; 0 gives the whole trade back.
    return sendForHandle(QStringLiteral("alipay_refund"), tradeParams(payKind, tradeNo), QStringLiteral("0"));
}

// Asks the server for its list, loads the reply into a memory table and joins each row with the
// local trade of the same number. It is a remote call and raises as call does; ConfirmPaidTrade
// relies on it too, so a change to the fields read here also affects which payments are accepted.
QList<AlipayTradeRecord> Tdm_Alipay::TradeRecords(int payKind)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Lines"), QStringLiteral("300"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PayKind"), QString::number(payKind));
    const QDomDocument reply = call(QStringLiteral("alipay_gettraderecords"), params);
    MemTable set;
    const QDomElement recordSet = reply.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    QList<AlipayTradeRecord> records;
    // A reply that passed the check but has no RecordSet means no trades, not a failure.
    if (recordSet.isNull())
        return records;
    Tvx_XMLTools::DefineFieldsFromXml(recordSet, set);
    Tvx_XMLTools::LoadDataSetFromXml(recordSet, set);

    // Only the trades the server listed are looked up here, one by one on
    // their number: a shop's own trades grow with its years, the list does not.
    struct Local
    {
        int id = 0;
        int billCate = 0;
        QString billCode;
    };
    // A local row without a kind counts as kind 1, so it is found for Alipay and not for WeChat.
    // If several rows share a number, the one with the highest intID wins; if there is none, the
    // ids stay 0 and the bill code empty.
    const auto localOf = [&](const QString &tradeNo) {
        Local l;
        QSqlQuery q = m_db.query(QStringLiteral("select a.intID, a.intBillCate, a.vhrBillCode from Alipay_TradeDetails a "
                                                "where a.vhrTradeNo=? and iif(a.intPayKind is null,1,a.intPayKind)=? "
                                                "order by a.intID desc limit 1"),
                                 {tradeNo, payKind});
        if (q.next())
            l = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
        return l;
    };

    // A field the server did not send reads as an empty text, which then turns into 0 or an
    // invalid QDateTime instead of raising.
    const auto text = [&set](const char *field) {
        const QVariant v = set.value(QString::fromLatin1(field));
        return v.isValid() ? v.toString() : QString();
    };
    for (set.first(); !set.eof(); set.next()) {
        AlipayTradeRecord r;
        r.serverId = text("intID").toInt();
        r.tradeNo = text("vhrTradeNo");
        r.money = text("decMoney").toDouble();
        r.buyerLogonId = text("vhrBuyerLogonID");
        r.status = text("intStatus").toInt();
        // The pattern is 19 characters long. Cutting the text to that length drops fractions of a
        // second, which would otherwise make fromString fail and give an invalid time.
        r.tradeTime = QDateTime::fromString(text("dtmTradeTime").left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.refundTime = QDateTime::fromString(text("dtmRefundTime").left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.receiptMoney = text("decReceiptMoney").toDouble();
        r.payKind = text("intPayKind").toInt() > 0 ? text("intPayKind").toInt() : tpkAlipay;
        const Local l = localOf(r.tradeNo);
        r.tradeId = l.id;
        r.billCate = l.billCate;
        r.billCode = l.billCode;
        records << r;
    }
    return records;
}

void Tdm_Alipay::Subscribe()
{
    m_context.SubscribeToShopNotify(*this, true);
    m_subscribed = true;
}

void Tdm_Alipay::Unsubscribe()
{
    m_context.SubscribeToShopNotify(*this, false);
    m_subscribed = false;
}

// The hooks are set before subscribing so that the first notification already finds its listener.
// The destructor goes the other way round, unsubscribing first and clearing the hooks after.
Tdm_Alipay::TradeWindow::TradeWindow(Tdm_Alipay &alipay, std::function<void(int, const QDomDocument &)> onTrade,
                                     std::function<void(const QString &)> onPayCode)
    : m_alipay(alipay)
{
    m_alipay.OnTradeNotify = std::move(onTrade);
    m_alipay.OnPayCodeNotify = std::move(onPayCode);
    m_alipay.Subscribe();
}

Tdm_Alipay::TradeWindow::~TradeWindow()
{
    m_alipay.Unsubscribe();
    m_alipay.OnTradeNotify = nullptr;
    m_alipay.OnPayCodeNotify = nullptr;
}

// The answer tells whether the notification was taken. A payment code with no listener falls
// through to the second test and is answered false, while a trade result is answered true even
// when no window listens.
bool Tdm_Alipay::NotifyReceived(int kind, int handle, const QString &data)
{
    if (kind == 2 && OnPayCodeNotify) {
        OnPayCodeNotify(data);
        return true;
    }
    if (kind != 1)
        return false;
    const QDomDocument result = Tvx_XMLTools::ParseXml(data);
    if (OnTradeNotify)
        OnTradeNotify(handle, result);
    return true;
}

// The first row with the number decides: it must have status 1 and the same receipt within half a
// cent, so 10.00 against 10.004 passes and against 10.01 fails. A trade that is missing from the
// returned list is answered false, and a failed remote call raises.
bool Tdm_Alipay::ConfirmPaidTrade(int payKind, const QString &tradeNo, double receiptMoney)
{
    if (tradeNo.trimmed().isEmpty())
        return false;
    for (const AlipayTradeRecord &r : TradeRecords(payKind))
        if (r.tradeNo == tradeNo)
            return r.status == 1 && std::abs(r.receiptMoney - receiptMoney) < 0.005;
    return false;
}

int Tdm_Alipay::RecordPaidTrade(const QString &tradeNo, int handle, double money, double receiptMoney,
                                const QString &buyerLogonId, int payKind)
{
    return m_dao.AddTrade(tradeNo, handle, money, receiptMoney, buyerLogonId, payKind);
}

void Tdm_Alipay::MarkRefunded(int tradeId, int handle) { m_dao.MarkTradeRefunded(tradeId, handle); }

void Tdm_Alipay::GetTrade(int tradeId, QString &tradeNo, double &money, QDateTime &tradeTime)
{
    m_dao.GetTrade(tradeId, tradeNo, money, tradeTime);
}

int Tdm_Alipay::TradePayKind(int tradeId)
{
    const int kind = m_db.scalar(QStringLiteral("select intPayKind from Alipay_TradeDetails where intID=?"), {tradeId}).toInt();
    // Anything but the WeChat value, a null column included, reads as Alipay.
    return kind == tpkWeChatPay ? tpkWeChatPay : tpkAlipay;
}

// If several whole-order coupons are stored, the one with the lowest intID is used. An empty
// optional tells the caller that there is none, which differs from a rate of 0.
std::optional<double> Tdm_Alipay::DiscountRate()
{
    QSqlQuery q = m_db.query(QStringLiteral("select decDiscountRate from Alipay_CouponSet where intCate=1 "
                                            "order by intID limit 1"));
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

QList<AlipayVoucher> Tdm_Alipay::Vouchers()
{
    QList<AlipayVoucher> vouchers;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intOCouponID, vhrName, decMoney from Alipay_CouponSet "
                                            "where intCate=2 order by intID"));
    while (q.next())
        vouchers << AlipayVoucher{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toDouble(), {}};
    for (AlipayVoucher &v : vouchers) {
        // The left joins keep goods whose item is unknown here: they come back with empty names
        // and a price of 0, so ItemSetText can show them as undetermined and BuildCouponGoodsSet
        // can refuse them. Ordering by rowid gives the goods in the order they were stored.
        QSqlQuery g = m_db.query(QStringLiteral("select a.intItemID, b.vhrName, c.vhrName, b.decOutPrice, a.decAmount "
                                                "from Alipay_CouponDetails a left join ProductItem b on a.intItemID=b.intID "
                                                "left join BaseData c on b.intProItemType=c.intID where a.intCouponID=? "
                                                "order by a.rowid"),
                                 {v.id});
        while (g.next())
            v.goods << AlipayCouponGoods{g.value(0).toInt(), g.value(1).toString(), g.value(2).toString(),
                                         g.value(3).toDouble(), g.value(4).toDouble()};
    }
    return vouchers;
}

QDomDocument Tdm_Alipay::BuildCouponGoodsSet(const QList<AlipayVoucher> &chosen)
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("CouponSet"), QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    for (const AlipayVoucher &v : chosen) {
        QDomElement coupon = doc.createElement(QStringLiteral("Coupon"));
        coupon.setAttribute(QStringLiteral("CouponID"), v.oCouponId);
        coupon.setAttribute(QStringLiteral("Name"), v.name);
        coupon.setAttribute(QStringLiteral("Money"), QString::number(v.money));
        QDomElement goodsSet = doc.createElement(QStringLiteral("GoodsSet"));
        for (const AlipayCouponGoods &g : v.goods) {
            // The server knows items by its own keys, so the local id is translated. An unmapped
            // item skips the lookup and ends in the same refusal as an item without a global key.
            // The exception leaves before any request is sent, and RequestPay of the flow turns it
            // into its failure text.
            const int globalId = g.itemId > 0 ? m_dao.GlobalKeyOfLocal(kItemKeyTable, g.itemId) : 0;
            if (globalId == 0)
                throw Exception(QStringLiteral("单品代金券‘%1’中某个项目不确定").arg(v.name));
            // Written as a negation so that a NaN is refused along with zero and negative prices.
            if (!(g.outPrice > 0))
                throw Exception(QStringLiteral("单品代金券‘%1’中某个项目未设置原价").arg(v.name));
            QDomElement goods = doc.createElement(QStringLiteral("Goods"));
            goods.setAttribute(QStringLiteral("goods_id"), globalId);
            goods.setAttribute(QStringLiteral("goods_name"), g.itemName);
            goods.setAttribute(QStringLiteral("goods_category"), g.cateName);
            goods.setAttribute(QStringLiteral("price"), QString::number(g.outPrice));
            goods.setAttribute(QStringLiteral("quantity"), QString::number(g.amount));
            goodsSet.appendChild(goods);
        }
        coupon.appendChild(goodsSet);
        root.appendChild(coupon);
    }
    return chosen.isEmpty() ? QDomDocument() : doc;
}

void Tdm_Alipay::SyncCoupons(const QDomElement &corrData)
{
    const QString text = corrData.attribute(QStringLiteral("CouponSet"));
    // Basic information without this attribute brings no coupon news, so the stored coupons stay.
    // An empty list inside a valid document is different: it clears both tables.
    if (text.isEmpty())
        return;
    try {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(text);
        QString cause;
        if (!Tvx_XMLTools::CheckResult(doc, cause))
            return;
        const QDomElement root = doc.documentElement();
        const QString stamp = root.attribute(QStringLiteral("TimeStamp"));
        // Both tables are emptied and refilled inside one transaction, so a bad element halfway
        // through cannot leave half a list. The details go first because they refer to the sets by
        // intCouponID.
        DbTransaction tx(m_db);
        m_db.exec(QStringLiteral("delete from Alipay_CouponDetails"));
        m_db.exec(QStringLiteral("delete from Alipay_CouponSet"));
        for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString type = c.attribute(QStringLiteral("vouchertype")).toUpper();
            // The type is upper-cased first, so "cash" and "CASH" both give 2. Voucher types other
            // than these two are skipped and leave no row.
            const int cate = type == QLatin1String("DISCOUNT") ? 1 : type == QLatin1String("CASH") ? 2 : 0;
            if (cate == 0)
                continue;
            // An invalid QVariant is bound as SQL NULL. A discount row fills the rate and the
            // threshold and leaves the money null; a cash row does the reverse.
            const QVariant none;
            m_db.exec(QStringLiteral("insert into Alipay_CouponSet (intOCouponID, vhrName, vhrDescription, intCate, "
                                     "decDiscountRate, decLimitMinMoney, decMoney) values (?, ?, ?, ?, ?, ?, ?)"),
                      {c.attribute(QStringLiteral("id")).toInt(), c.attribute(QStringLiteral("subject")),
                       c.attribute(QStringLiteral("descriptionsdetails")), cate,
                       cate == 1 ? QVariant(c.attribute(QStringLiteral("discountrate")).toDouble()) : none,
                       cate == 1 ? QVariant(c.attribute(QStringLiteral("thresholdamount")).toDouble()) : none,
                       cate == 2 ? QVariant(c.attribute(QStringLiteral("reducetoamount")).toDouble()) : none});
            if (cate != 2)
                continue;
            // The id must be read before the detail inserts below, since each of them would
            // replace it as the last inserted one.
            const qint64 setId = m_db.lastInsertId();
            const QDomElement goods = c.firstChildElement(QStringLiteral("goods"));
            for (QDomElement g = goods.firstChildElement(); !g.isNull(); g = g.nextSiblingElement()) {
                const int globalId = g.attribute(QStringLiteral("externalgoodsidlist")).toInt();
                m_db.exec(QStringLiteral("insert into Alipay_CouponDetails (intCouponID, intItemID, decAmount) "
                                         "values (?, ?, 1)"),
                          {setId, m_dao.LocalKeyOfGlobal(kItemKeyTable, globalId)});
            }
        }
        // The stamp is stored before the commit: if storing it raises, the commit is skipped and
        // the new coupons are not kept without their stamp.
        m_context.SetRunParam(QStringLiteral("Alipay_CorrDataTimeStamp"), stamp);
        tx.commit();
    } catch (const std::exception &) {
        // A refresh that fails leaves the coupons and the stamp as they were,
        // so the server sends the coupons again with the next request.
    }
}

} // namespace quellix
