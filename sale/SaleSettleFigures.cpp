/*
 * Turns the sale pay lines of a settled bill (intType=1) into totals and customer texts. The
 * summary comes from one aggregate query, while the SMS walks the lines one by one, looks up the
 * counted items behind some of them and then fills a template obtained from TDM_Sale. The SMS also
 * uses the item list, which can be asked for on its own. Nothing is kept between calls, so they
 * may come in any order once the pay lines are stored.
 */
#include "SaleSettleFigures.h"

#include "TDM_Sale.h"
#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "payment/BillMultiPay.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The card template as older versions stored it, and how it is read now.
const QString kOldSettleCardTemplate = QStringLiteral("%3:s你好,你的会员卡%4:s本次消费%1:s,剩余%2:s,%0:s");
// Placeholders carry the argument's index, so their order in the text is free. Against the old
// text this one adds %5, the shop name, and changes the wording before the paid amount.
const QString kSettleCardTemplate = QStringLiteral("%3:s你好,你的会员卡%4:s本次扣款%1:s,剩余%2:s,%0:s %5:s");

// At most two decimals, without trailing zeros: 12.50 gives 12.5 and 3 gives 3.
QString smsAmount(double value)
{
    return FormatFloat(QStringLiteral("#.##"), value);
}

} // namespace

// Both arguments are kept as references, so the connection and the data module have to outlive
// this object.
SaleSettleFigures::SaleSettleFigures(DbConnection &db, TDM_Sale &sale) : m_db(db), m_sale(sale) {}

SaleNotices::PaySummary SaleSettleFigures::GetBillPaySummary(int billId)
{
    // Surpluses use min because each line holds what was left after it: a card of 100 paying 20
    // and then 30 leaves 80 and 50, and min gives 50. Lines of other modes yield null, which min
    // skips; a 0 there would always win. The outer ifnull covers a bill without matching lines.
    QSqlQuery q = m_db.query(
        QStringLiteral("select ifnull(sum(iif(intPayMode=2, decPayMoney, 0)), 0), ifnull(sum(decAddCent), 0),"
                       " ifnull(sum(iif(intPayMode=7, decRealMoney, 0)), 0),"
                       " ifnull(min(iif(intPayMode=4, intTimeCardSurplus, null)), 0),"
                       " ifnull(sum(iif(intPayMode=4, intPayTime, 0)), 0),"
                       " ifnull(min(iif(intPayMode=2, decMoneyCardSurplus, null)), 0)"
                       " from Sale_BillPayDetails where intBillID=? and intType=1"),
        {billId});
    SaleNotices::PaySummary s;
    if (q.next()) {
        s.cardPaid = q.value(0).toDouble();
        s.points = q.value(1).toDouble();
        s.countedReceived = q.value(2).toDouble();
        s.timesLeft = q.value(3).toDouble();
        s.timesPaid = q.value(4).toDouble();
        s.balance = q.value(5).toDouble();
    }
    return s;
}

QStringList SaleSettleFigures::ListTimeSurplus(int billId, int mode)
{
    QStringList lines;
    if (mode != 1)
        return lines;
    // The left join keeps an item whose bill entry is gone, with an empty name. Used-up items are
    // dropped: of two items with 4 and 0 left, only the first is listed.
    QSqlQuery q = m_db.query(QStringLiteral("select e.vhrItemName, t.decTimeSurplus from Sale_PayItemTimeDetails t"
                                            " join Sale_BillPayDetails p on p.intID=t.intPayDetailID"
                                            " left join Sale_BillEntry e on e.intID=t.intSaleEntryID"
                                            " where p.intBillID=? and p.intType=1 and t.decTimeSurplus>0 order by t.intID"),
                             {billId});
    while (q.next())
        lines << q.value(0).toString() + QStringLiteral(" 剩余次数:") + FloatToStr(q.value(1).toDouble());
    return lines;
}

SaleNotices::SettleSMS SaleSettleFigures::BuildSettleSMS(const SaleNotices::SMSInput &input, const QString &shopName,
                                                         int listMode)
{
    // A blank telephone returns before any query, with the figures still at their initial values.
    SaleNotices::SettleSMS sms;
    if (input.telephone.trimmed().isEmpty())
        return sms;
    double points = 0, cash = 0, bank = 0;
    QList<int> countSettleLines;
    {
        // The query sits in its own block so it is closed before the detail queries below start.
        QSqlQuery q = m_db.query(QStringLiteral("select intID, intPayMode, ifnull(intCardID,0), ifnull(decPayMoney,0),"
                                                " ifnull(decAddCent,0), ifnull(intPayTime,0), ifnull(intTimeCardSurplus,0),"
                                                " ifnull(decMoneyCardSurplus,0) from Sale_BillPayDetails"
                                                " where intBillID=? and intType=1 order by intID"),
                                 {input.billId});
        while (q.next()) {
            const int mode = q.value(1).toInt();
            const double money = q.value(3).toDouble();
            // Lines without a card read as card 0, so the test for a positive id keeps them from
            // matching a customer without one. Cash and bank money further down is summed for
            // every line, whoever's card it names.
            if (input.cardId > 0 && q.value(2).toInt() == input.cardId) {
                points += q.value(4).toDouble();
                if (mode == pmOldCountCard) {
                    sms.timesPaid += q.value(5).toDouble();
                    sms.timesLeft += q.value(6).toDouble();
                } else if (mode == pmCountSettle) {
                    countSettleLines << q.value(0).toInt();
                } else if (mode == pmMoneyCard) {
                    sms.cardPaid += money;
                    sms.moneyLeft += q.value(7).toDouble();
                }
            }
            if (mode == pmCash)
                cash += money;
            else if (mode == pmBankCard)
                bank += money;
        }
    }
    for (int line : std::as_const(countSettleLines)) {
        // One counted line may cover several items: 1 and 2 times taken with 4 and 3 left add 3 to
        // the paid and 7 to the remaining times.
        QSqlQuery t = m_db.query(QStringLiteral("select ifnull(sum(decTime),0), ifnull(sum(decTimeSurplus),0)"
                                                " from Sale_PayItemTimeDetails where intPayDetailID=?"),
                                 {line});
        if (t.next()) {
            sms.timesPaid += t.value(0).toDouble();
            sms.timesLeft += t.value(1).toDouble();
        }
    }

    const QString settleDay = input.accountTime.date().toString(QStringLiteral("yy-MM-dd"));
    // A card deduction takes precedence: cash paid on the same bill is then not mentioned. Money
    // and times can both appear, as in "50元 2次".
    if (sms.cardPaid > 0 || sms.timesPaid > 0) {
        QString paid, rest;
        if (sms.cardPaid > 0) {
            paid = smsAmount(sms.cardPaid) + QStringLiteral("元");
            rest = smsAmount(sms.moneyLeft) + QStringLiteral("元");
        }
        if (sms.timesPaid > 0) {
            paid += QLatin1Char(' ') + smsAmount(sms.timesPaid) + QStringLiteral("次");
            rest += QLatin1Char(' ') + smsAmount(sms.timesLeft) + QStringLiteral("次");
            const QStringList items = ListTimeSurplus(input.billId, listMode);
            if (!items.isEmpty())
                rest += QLatin1Char('\n') + items.join(QLatin1Char('\n'));
        }
        QString pattern = m_sale.GetCardSMSContent();
        // Only an exact match is replaced, so a template the shop has edited is used as it stands.
        if (pattern == kOldSettleCardTemplate)
            pattern = kSettleCardTemplate;
        sms.text = Format(pattern, {settleDay, paid, rest, input.buyerName, input.cardCode, shopName, smsAmount(points)});
    } else if ((input.cardId <= 0 || input.cardCashConsumeSendSMS) && cash + bank > 0) {
        // Reached without a card, or with one whose flag allows it. Cash 30 and bank 20 are told
        // as one sum, "50元".
        QString pattern = m_sale.GetCashSMSContent();
        QVariantList args{settleDay, smsAmount(cash + bank) + QStringLiteral("元")};
        if (points > 0) {
            // The placeholder and its argument are added together, since %2 without a third
            // argument would make Format fail.
            pattern += QStringLiteral(",积分 %2:s");
            args << smsAmount(points) + QStringLiteral("分");
        }
        sms.text = Format(pattern, args);
    }
    // The text may still be empty here, for instance when nothing was taken from the card and no
    // cash or bank money was paid.
    return sms;
}

} // namespace quellix
