// Alipay and WeChat Pay trades taken at the cashier, their refunds and the
// payment lines they paid.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

namespace quellix {

namespace {

// AddTrade stores the pay kind in intPayKind and BindTradeToBill compares it with these two
// values. A further kind also needs a pay mode there, because other values are searched for as pay
// mode -1.
constexpr int kAlipay = 1;
constexpr int kWeChatPay = 2;
// Pay modes as held in Sale_BillPayDetails.intPayMode. They are a separate numbering from the pay
// kinds above, so the two must not be mixed.
constexpr int kAlipayPayMode = 22;
constexpr int kWeChatPayMode = 23;

} // namespace

// The new row starts with status 1 and without a payment line or bill code; BindTradeToBill fills
// those in later. The returned id is the tradeId the other trade methods expect.
int Tdm_DAO::AddTrade(const QString &tradeNo, int operatorId, double money, double receiptMoney,
                      const QString &buyerLogonId, int payKind)
{
    execWith(QStringLiteral("insert into Alipay_TradeDetails (vhrTradeNo, dtmTradeTime, intNHID, decMoney, decReceiptMoney, "
                            "vhrBuyerLogonID, intStatus, intPayKind) values (:vhrTradeNo, :dtmTradeTime, :intNHID, "
                            ":decMoney, :decReceiptMoney, :vhrBuyerLogonID, 1, :intPayKind)"),
             {{QStringLiteral("vhrTradeNo"), tradeNo},
              {QStringLiteral("dtmTradeTime"), m_common->GetNow()},
              {QStringLiteral("intNHID"), operatorId},
              {QStringLiteral("decMoney"), money},
              {QStringLiteral("decReceiptMoney"), receiptMoney},
              {QStringLiteral("vhrBuyerLogonID"), buyerLogonId},
              {QStringLiteral("intPayKind"), payKind}});
    // Read straight after the insert, since a later insert on the same connection would replace
    // the id.
    return int(m_db->lastInsertId());
}

// Status 2 takes the trade out of GetBillPaidTrade, which accepts status 1 only. The link to the
// payment line is left in place.
void Tdm_DAO::MarkTradeRefunded(int tradeId, int operatorId)
{
    const int changed = execWith(QStringLiteral("update Alipay_TradeDetails set dtmRefundTime=:dtmRefundTime, "
                                                "intNHID2=:intNHID2, intStatus=2 where intID=:intID"),
                                 {{QStringLiteral("dtmRefundTime"), m_common->GetNow()},
                                  {QStringLiteral("intNHID2"), operatorId},
                                  {QStringLiteral("intID"), tradeId}});
    // The update matches on the id alone, so no changed row means that there is no such trade.
    if (changed <= 0)
        throw Exception(QString::fromUtf8("指定的交易未找到"));
}

// Everything that can be missing is checked before the one update at the end, so a call that
// throws for the bill category, the trade or the payment line leaves the trade row as it was.
void Tdm_DAO::BindTradeToBill(int tradeId, int billCate, int billId)
{
    QString billSql;
    // The bill id is only unique within its own table, so the category decides which table the
    // code comes from. An unknown category is refused before the database is read.
    switch (billCate) {
    case 1:
        billSql = QStringLiteral("select b.vhrBillCode from Sale_Bill b where b.intID=:intBillID");
        break;
    case 2:
        billSql = QStringLiteral("select b.vhrCode from SaveMoneyBill b where b.intID=:intBillID");
        break;
    case 3:
        billSql = QStringLiteral("select b.vhrBillCode from Member_CreditAccountBackMoneyRecords b where b.intID=:intBillID");
        break;
    default:
        throw Exception(QString::fromUtf8("不支持的账单种类"));
    }
    int payKind = 0;
    {
        DaoCursor c = openWith(QStringLiteral("select intPayKind from Alipay_TradeDetails where intID=:intID"),
                               {{QStringLiteral("intID"), tradeId}});
        if (!c.next())
            throw Exception(QString::fromUtf8("指定的交易未找到"));
        payKind = c.value(0).toInt();
    }
    // The line of the trade's own pay mode: a bill paid partly in cash
    // must not get its cash line marked as paid by the trade. Among several
    // such lines one no other trade holds yet comes first.
    const int payMode = payKind == kAlipay ? kAlipayPayMode : (payKind == kWeChatPay ? kWeChatPayMode : -1);
    // A trade of kind 2, for example, looks for a line of pay mode 23.
    int lineId = 0;
    {
        DaoCursor c = openWith(
            QStringLiteral("select a.intID from Sale_BillPayDetails a where (a.intBillID=:intBillID) and (a.intType=:intType) "
                           "and (a.intPayMode=:intPayMode) order by exists (select 1 from Alipay_TradeDetails t where "
                           "(t.intPayDetailID=a.intID) and (t.intID<>:intTradeID)), a.intID limit 1"),
            {{QStringLiteral("intBillID"), billId},
             {QStringLiteral("intType"), billCate},
             {QStringLiteral("intPayMode"), payMode},
             {QStringLiteral("intTradeID"), tradeId}});
        if (!c.next())
            throw Exception(QString::fromUtf8("指定结算明细未找到"));
        lineId = c.value(0).toInt();
    }
    // The trade row keeps the bill's code and category but not its id; the way back to the bill id
    // runs through the payment line.
    const QString billCode = scalarWith(billSql, {{QStringLiteral("intBillID"), billId}}).toString();
    execWith(QStringLiteral("update Alipay_TradeDetails set intPayDetailID=:intPayDetailID, intBillCate=:intBillCate, "
                            "vhrBillCode=:vhrBillCode where intID=:intID"),
             {{QStringLiteral("intPayDetailID"), lineId},
              {QStringLiteral("intBillCate"), billCate},
              {QStringLiteral("vhrBillCode"), billCode},
              {QStringLiteral("intID"), tradeId}});
}

// Throws before the output arguments are touched when the trade does not exist.
void Tdm_DAO::GetTrade(int tradeId, QString &tradeNo, double &money, QDateTime &tradeTime)
{
    DaoCursor c = openWith(QStringLiteral("select vhrTradeNo, decMoney, dtmTradeTime from Alipay_TradeDetails where intID=:intID"),
                           {{QStringLiteral("intID"), tradeId}});
    if (!c.next())
        throw Exception(QString::fromUtf8("未找到指定交易记录"));
    tradeNo = c.value(0).toString();
    money = c.value(1).toDouble();
    // The format must match the stored text exactly; a text in another form gives an invalid
    // QDateTime, not an error.
    tradeTime = QDateTime::fromString(c.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The conditions on the payment line drop trades that have not been bound yet, in spite of the
// left join.
int Tdm_DAO::GetBillPaidTrade(int billCate, int billId, int &payKind)
{
    // The newest trade still paid: a bill whose first trade was refunded and
    // paid again by a second one still has a trade to refund on voiding.
    DaoCursor c = openWith(QStringLiteral("select a.intID, a.intPayKind from Alipay_TradeDetails a left join Sale_BillPayDetails b "
                                          "on a.intPayDetailID=b.intID where (b.intBillID=:intBillID) and "
                                          "(b.intType=:intBillCate) and (a.intStatus=1) order by a.intID desc limit 1"),
                           {{QStringLiteral("intBillID"), billId}, {QStringLiteral("intBillCate"), billCate}});
    // Zero means no paid trade, and payKind then keeps the caller's value.
    if (!c.next())
        return 0;
    payKind = c.value(1).toInt();
    return c.value(0).toInt();
}

} // namespace quellix
