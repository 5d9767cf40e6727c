/*
 * Lists card deposits and withdrawals as one table and corrects a deposit picked from it. Load
 * gets both kinds with a single SQL union; the corrections then take that result with a row number
 * and read ids, money and bill code from it by column name, so renaming a column in the SQL breaks
 * them. A correction checks the user's right and the row first, leaves the change to the
 * corrections interface, and has the day's figures recalculated only once that change has
 * succeeded.
 */
#include "CardSufficientWithdrawalDetails.h"

#include "IBusinessSheetShop.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The order here is the order of the decPayMoney_N columns, in both halves of Load's union.
const int kFixedModes[] = {1, 6, 10, 5, 8};

// Builds a subselect tied to the outer bill by the alias a. It yields the bill's pay row of this
// mode with the lowest intID, or null when the bill has none.
QString payColumn(int mode)
{
    return QStringLiteral("(select z.decPayMoney from Sale_BillPayDetails z where z.intBillID=a.intID and z.intType=2 and "
                          "z.intPayMode=%1 order by z.intID limit 1) as decPayMoney_%1")
        .arg(mode);
}

// A set bill date within the window, else the creation column's moment.
QString windowCondition(const QString &created)
{
    // Takes four bound values: start, end, start, end. The end is exclusive, and a set bill date
    // decides alone, even when the creation moment lies in another window.
    return QStringLiteral("((ifnull(a.dtmBillDate,'')<>'' and a.dtmBillDate>=? and a.dtmBillDate<?) or "
                          "(ifnull(a.dtmBillDate,'')='' and %1>=? and %1<?))")
        .arg(created);
}

// Keeps the first ten characters, so "2024-03-05 14:20:00" gives 5 March 2024. Text that doesn't
// start with such a date gives an invalid QDate.
QDate dayOf(const QVariant &v)
{
    const QString t = v.toString();
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

CardSufficientWithdrawalDetails::CardSufficientWithdrawalDetails(DbConnection &db, IDepositCorrections &corrections,
                                                                 IBusinessSheetShop &shop)
    : m_db(db), m_corrections(corrections), m_shop(shop)
{
}

// Keeps the shop's list order, which becomes the column order when the result is handed to Load.
QList<CardSufficientWithdrawalDetails::ExtraMode> CardSufficientWithdrawalDetails::ExtraFundModes()
{
    QList<ExtraMode> modes;
    for (const auto &m : m_shop.ExtraPayModes())
        if (m.show && m.canFund && m.payMode >= 21 && m.payMode <= 30)
            modes.append({m.payMode, m.name});
    return modes;
}

QList<IDepositCorrections::PayMode> CardSufficientWithdrawalDetails::FundPayModes() { return m_corrections.FundPayModes(); }

// The dates are ignored when allTime is set: both conditions stay empty and no values are bound.
SheetRows CardSufficientWithdrawalDetails::Load(bool allTime, const QDate &first, const QDate &last,
                                                const QList<ExtraMode> &extra)
{
    QStringList payColumns;
    for (int mode : kFixedModes)
        payColumns << payColumn(mode);
    // The withdrawals have no pay rows, but both halves of a union need the same number of
    // columns, so a null stands in for each pay column. Both lists must grow together and in the
    // same order.
    QStringList nullColumns;
    for (int mode : kFixedModes)
        nullColumns << QStringLiteral("null as decPayMoney_%1").arg(mode);
    for (const ExtraMode &m : extra) {
        // The pay mode is a number of our own list, never the user's text.
        payColumns << payColumn(m.payMode);
        nullColumns << QStringLiteral("null as decPayMoney_%1").arg(m.payMode);
    }
    QVariantList values;
    QString depositWhere, withdrawalWhere;
    if (!allTime) {
        const QString s = first.toString(QStringLiteral("yyyy-MM-dd"));
        // The day after the last one is the exclusive end, so moments during the last day still
        // count: for 1 to 5 March the values are 03-01 and 03-06.
        const QString e = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        depositWhere = QStringLiteral(" where ") + windowCondition(QStringLiteral("a.dtmCreateTime"));
        withdrawalWhere = QStringLiteral(" where ") + windowCondition(QStringLiteral("a.dtmTime"));
        // The deposits' window twice (their pay rows, the deposits), then
        // the withdrawals'.
        values << s << e << s << e << s << e << s << e << s << e << s << e;
    }
    // The column names come from the first select, and "order by 1, 10" sorts by position:
    // intType, then dtmTime. A column added before dtmTime shifts that number. The pay rows are
    // grouped per bill, so a deposit stays one row: more than one pay row shows MixedPayMode, none
    // leaves the mode null through the left join. The inner and the outer SaveMoneyBill share the
    // alias a because the same condition text goes into both.
    const QString sql =
        QStringLiteral("select 1 as intType, a.intID as intDetailID, p.intPayDetailID, ifnull(a.intMemberCardID,a.intCardID) as intCardID, "
                       "ifnull(a.vhrMemberCardNO,a.vhrCardNo) as vhrCardNo, a.vhrMemberCardType as vhrCardType, "
                       // The deposit screens keep no member on the bill: the card's member
                       // comes from the shop's copy of the server's cards.
                       "coalesce(nullif(a.intMemberID,0),(select m.intMemberID from su_member_CardInfo m where "
                       "m.intID=ifnull(a.intMemberCardID,a.intCardID))) as intMemberID, "
                       "a.vhrMemberName, a.vhrCode as vhrBillCode, a.dtmCreateTime as dtmTime, "
                       "case when p.intCount>1 then %1 else p.intPayMode end as intPayMode, p.intCardDetailID, "
                       "a.decAccountMoney as decInMoney, a.decFUNDMoney as decInFundMoney, %2, null as decOutMoney "
                       // Only the pay rows of the window's deposits are summed, not
                       // those of every deposit ever made: the window's deposits
                       // are read first, their pay rows by the bill (joined
                       // the other way round SQLite would walk every pay row in
                       // bill order to spare the grouping a sort).
                       "from SaveMoneyBill a left join (select d.intBillID, min(d.intID) as intPayDetailID, "
                       "min(d.intPayMode) as intPayMode, min(d.intCardDetailID) as intCardDetailID, count(*) as intCount "
                       "from SaveMoneyBill a cross join Sale_BillPayDetails d on d.intBillID=a.intID and d.intType=2%3 "
                       "group by d.intBillID) p on p.intBillID=a.intID%3 "
                       "union all "
                       "select 2, 0, null, a.intCardID, a.vhrCardNO, a.vhrCardType, null, a.vhrMemberName, a.vhrBillCode, a.dtmTime, "
                       "null, null, null, null, %4, a.decMoney from Card_WithdrawalRecords a%5 "
                       "order by 1, 10")
            .arg(MixedPayMode)
            .arg(payColumns.join(QLatin1Char(',')), depositWhere, nullColumns.join(QLatin1Char(',')), withdrawalWhere);
    QSqlQuery q = m_db.query(sql, values);
    return SheetRows::Read(q);
}

bool CardSufficientWithdrawalDetails::MayCorrect() { return m_shop.HasRight(CorrectionRight); }

void CardSufficientWithdrawalDetails::refuseWithoutRight()
{
    if (!MayCorrect())
        throw Exception(QStringLiteral("当前操作员没有做该项操作的权限"));
}

// Also run by ChangePayMode, so a dialog may call it early without replacing the check made at the
// change itself.
void CardSufficientWithdrawalDetails::CheckPayModeChange(const SheetRows &rows, std::size_t row)
{
    refuseWithoutRight();
    if (row >= rows.rows.size() || rows.value(row, QStringLiteral("intType")).toInt() != 1)
        throw Exception(QStringLiteral("当前记录不是存款记录"));
    // Null comes from a deposit without pay rows, which Load keeps through its left join.
    const QVariant mode = rows.value(row, QStringLiteral("intPayMode"));
    if (mode.isNull() || mode.toInt() == 0)
        throw Exception(QStringLiteral("该次充值没有对应的结算明细，应该是在办卡充值时设置实收为零造成的"));
    // With several pay rows there is no single old mode to replace.
    if (mode.toInt() == MixedPayMode)
        throw Exception(QStringLiteral("本次充值使用的是混合方式结算，这种情况下不能直接更换结算方式"));
}

void CardSufficientWithdrawalDetails::ChangePayMode(const SheetRows &rows, std::size_t row, int newPayMode)
{
    CheckPayModeChange(rows, row);
    auto v = [&](const char *name) { return rows.value(row, QString::fromLatin1(name)); };
    const int oldPayMode = v("intPayMode").toInt();
    // Choosing the present mode again changes nothing, so neither a recalculation nor an upload is
    // started.
    if (newPayMode == oldPayMode)
        return;
    // If this raises, the recalculation and the upload below are skipped.
    m_corrections.ChangeDepositPayMode(v("intDetailID").toInt(), oldPayMode, newPayMode, v("decInFundMoney").toDouble(),
                                       v("intCardDetailID").toInt(), v("intMemberID").toInt(), v("vhrBillCode").toString());
    m_corrections.DepositDayChanged(dayOf(v("dtmTime")));
    // Load gives the lowest pay row id of the bill. Mixed deposits were refused above, so it is
    // the bill's one pay row.
    if (v("intPayDetailID").toInt() > 0)
        m_corrections.EnqueueUpload(QStringLiteral("savemoneybill_paydetails"), v("intPayDetailID").toInt(), 1);
}

int CardSufficientWithdrawalDetails::VoidTrade(const SheetRows &rows, std::size_t row, int &payKind)
{
    refuseWithoutRight();
    if (row >= rows.rows.size() || rows.value(row, QStringLiteral("intType")).toInt() != 1)
        throw Exception(QStringLiteral("当前记录不是存款记录"));
    // Reset before the lookup, so a kind left over from an earlier call can't survive.
    payKind = 0;
    return m_corrections.PaidTrade(rows.value(row, QStringLiteral("intDetailID")).toInt(), payKind);
}

void CardSufficientWithdrawalDetails::VoidDeposit(const SheetRows &rows, std::size_t row, Refund refund, int tradeId)
{
    refuseWithoutRight();
    if (row >= rows.rows.size() || rows.value(row, QStringLiteral("intType")).toInt() != 1)
        throw Exception(QStringLiteral("当前记录不是存款记录"));
    // The customer keeps the card money until the payment is back with him.
    if (refund == Refund::Failed)
        throw Exception(QStringLiteral("在线支付退款未完成，存款单未作废"));
    auto v = [&](const char *name) { return rows.value(row, QString::fromLatin1(name)); };
    try {
        // Only this call is guarded: a failure here is the one case where a refund may already
        // stand without its void.
        m_corrections.RevokeDepositBill(v("intDetailID").toInt());
    } catch (const std::exception &e) {
        // Without a refund no money has moved, so the original exception goes on unchanged.
        if (refund != Refund::Refunded)
            throw;
        // The money went back but the deposit stands on the card.
        const QString cause = QString::fromUtf8(e.what());
        // The record is written before the exception is raised, because the refund can't be taken
        // back here and the trade id would otherwise be lost with the call.
        m_corrections.KeepRefundRepair(v("vhrBillCode").toString(), v("intCardID").toInt(), v("intMemberID").toInt(),
                                       v("decInFundMoney").toDouble(), tradeId, cause);
        throw Exception(cause + QStringLiteral("（在线支付已退款，存款单未作废，已记录待处理）"));
    }
    // Reached only after a successful void.
    m_corrections.DepositDayChanged(dayOf(v("dtmTime")));
}

} // namespace quellix
