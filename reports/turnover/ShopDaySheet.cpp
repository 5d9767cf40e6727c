/*
 * Works out a shop's business day by day and lays it out with one row per day. The list of extra
 * pay modes decides which per-mode columns exist and which amounts find one, so FixedColumns and
 * Extract must be given the same list. ListDays puts the run-time category columns last, and
 * Extract counts back from the row's end to find them. For each day Extract runs a series of
 * queries and adds their results to the row by field name, dropping a figure whose column the grid
 * lacks.
 */
#include "ShopDaySheet.h"

#include "TurnoverFigures.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"

#include <QHash>

namespace quellix {

namespace {

// Money columns unless named here.
bool isCount(const QString &field)
{
    return field == QLatin1String("intTodayPers_W") || field == QLatin1String("intTodayPers_M") ||
        field == QLatin1String("intTodayPers") || field == QLatin1String("intCardCount");
}

// FixedColumns strips these fields as its last step when the new style is off. Three of them, the
// decCardSP ones, are added for the new style only, so the stripping finds nothing for them.
// Extract doesn't know the style: it works out these amounts regardless, and Row::add drops them
// for want of a column.
const char *const kNewStyleOnly[] = {"decFundPresentMoney",       "decFundPresentCent",      "decCardPresentDesc",
                                     "decCardSPPresentMoney",     "decCardSPCentMoney",      "decCardSPEAccountMoney",
                                     "decBuyPackageFundMoney",    "decBuyPackageFundCent",   "decBuyPackagePresentMoney",
                                     "decBuyPackageFundExtraMoney"};

// The sale bills of the day that count, as `c` (parameters: start, end, range).
const QString kDayBills = QStringLiteral(
    "with p as (select ? as s, ? as e, ? as bk), bl as (select c.* from p, Sale_Bill c where c.intBackOut=0 and "
    "c.dtmAccountTime is not null and c.intInStati<>0 and c.dtmFillDate>=p.s and c.dtmFillDate<p.e and (p.bk=0 or "
    "(p.bk=1 and ifnull(c.intBuyerType,0)<>3) or (p.bk=2 and c.intBuyerType=3))) ");

// A record's day within the period: its bill date, else (none set) the time
// it was made, each compared as a range on the stored text so that the
// column's date index serves it instead of a read of every record. Bound by
// inPeriod's values: written as DbDate::toBoundText writes them, a bare day
// and every moment of it fall in the period datetime() of the column would
// put them in.
QString dayIn(const QString &billDate, const QString &made)
{
    // The second half applies only where the bill date is null or empty: a record billed on the
    // 3rd but made on the 4th counts on the 3rd alone. The outer brackets hold the "or" together,
    // since callers put other conditions in front with "and".
    return QStringLiteral("((%1>=? and %1<?) or (%2>=? and %2<? and ifnull(%1,'')=''))").arg(billDate, made);
}

// dayIn's values for the period [s, e).
QVariantList inPeriod(const QDateTime &s, const QDateTime &e)
{
    const QString from = DbDate::toBoundText(s), to = DbDate::toBoundText(e);
    // One pair of bounds for each half of dayIn. The placeholders are filled by position, so this
    // order has to follow the text there.
    return {from, to, from, to};
}

// Adds amounts to the named cells of one day's row. It holds references only, so it must not
// outlive the row and the sheet it was made from.
class Row
{
public:
    Row(QVariantList &row, const SheetRows &rows) : m_row(row), m_rows(rows) {}
    void add(const QString &field, double value)
    {
        const int i = m_rows.fieldIndex(field);
        // A field the grid lacks is passed over, which lets Extract offer figures for columns the
        // chosen style leaves out. A zero is passed over too, so that a cell without business
        // stays empty instead of showing 0.
        if (i < 0 || value == 0)
            return;
        // An empty cell reads as 0, so the first amount starts the sum and later ones add to it.
        // decConsumeAddCent depends on this: 5 points from one pay mode and 7 from another make
        // 12.
        m_row[i] = m_row[i].toDouble() + value;
    }
    void add(const char *field, double value) { add(QLatin1String(field), value); }

private:
    QVariantList &m_row;
    const SheetRows &m_rows;
};

} // namespace

QList<ExtraPayMode> ShopDaySheet::ExtraModesOf(const MemTable &t)
{
    QList<ExtraPayMode> modes;
    int sale = 0, fund = 0, back = 0;
    for (int row = 0; row < t.rowCount(); ++row) {
        const MemRow r(t, row);
        ExtraPayMode m;
        m.mode = r.value(QStringLiteral("intPayMode")).toInt();
        m.name = r.value(QStringLiteral("vhrName")).toString();
        m.show = r.value(QStringLiteral("bitShow")).toBool();
        // The counter stands last in the chain, so it moves only for a mode that is shown and
        // allowed here; a hidden mode takes none of the ten places. The eleventh such mode gets
        // sale=false, yet may still have fund or back set, as each use counts by itself.
        m.sale = m.show && r.value(QStringLiteral("bitCanSale")).toBool() && ++sale <= 10;
        m.fund = m.show && r.value(QStringLiteral("bitCanFund")).toBool() && ++fund <= 10;
        m.back = m.show && r.value(QStringLiteral("bitCanBack")).toBool() && ++back <= 10;
        modes << m;
    }
    return modes;
}

QList<RunColumn> ShopDaySheet::FixedColumns(bool newStyle, const QList<ExtraPayMode> &extra)
{
    QList<RunColumn> c;
    const auto add = [&c](const char *field, const char *title) {
        const QString f = QLatin1String(field);
        c << RunColumn{f, QString::fromUtf8(title), isCount(f)};
    };
    // The pointer to member picks which use is tested, so one lambda serves sales, deposits and
    // repayments. The field is the prefix followed by the mode number, for example
    // decSalePayMode_21; extraField in Extract has to build the same name, or the amounts find no
    // column.
    const auto extras = [&c, &extra](bool ExtraPayMode::*use, const char *prefix, const char *band) {
        for (const ExtraPayMode &m : extra)
            if (m.show && m.*use)
                c << RunColumn{QLatin1String(prefix) + QString::number(m.mode), QString::fromUtf8(band) + m.name, false};
    };
    add("intTodayPers_W", "当日业绩|客数|女");
    add("intTodayPers_M", "当日业绩|客数|男");
    add("intTodayPers", "当日业绩|客数|总");
    add("decTodayMoney", "当日业绩|业绩");
    add("intCardCount", "会员卡|办卡数量");
    add("decCardMoney", "会员卡|充值|充值存款|账户额");
    add("decCardFundMoney", "会员卡|充值|充值存款|存款额");
    add("decFundPresentMoney", "会员卡|充值|赠送|金额");
    add("decFundPresentCent", "会员卡|充值|赠送|积分");
    add("decCardMoney_Cash", "会员卡|充值|结算方式|现金");
    add("decCardMoney_Bank", "会员卡|充值|结算方式|银行卡");
    add("decCardMoney_Free", "会员卡|充值|结算方式|免单");
    add("decCardMoney_Credit", "会员卡|充值|结算方式|挂帐");
    add("decCardMoney_MoneyTicket", "会员卡|充值|结算方式|优惠券");
    extras(&ExtraPayMode::fund, "decCardMoney_", "会员卡|充值|结算方式|");
    add("decCardWithdrawalMoney", "会员卡|取款额");
    add("decServiceChargeDeductMoney", "会员卡|扣服务费金额");
    add("decCashMoney", "账单结算|现金");
    add("decMoneyCardMoney", "账单结算|金额卡|账户额");
    add("decMoneyCardFundMoney", "账单结算|金额卡|实收额");
    add("decCentDesc", "账单结算|积分冲减金额");
    add("decBankCardMoney", "账单结算|银行卡");
    add("decMoneyTicketMoney2", "账单结算|优惠券|面额");
    add("decMoneyTicketMoney", "账单结算|优惠券|结算额");
    add("decMoneyFreeMoney", "账单结算|免单");
    add("decMemberCreditMoney", "账单结算|挂帐");
    extras(&ExtraPayMode::sale, "decSalePayMode_", "账单结算|");
    add("decCardPresentDesc", "账单结算|卡内赠送消费");
    // Both branches have the two decItemTime fields and differ in their titles, so Extract can
    // fill them without being told the style.
    if (newStyle) {
        add("decItemTimeAccountMoney", "账单结算|卡内指定结算|账户额");
        add("decItemTimePayFundMoney", "账单结算|卡内指定结算|实收额");
        add("decCardSPPresentMoney", "账单结算|卡内指定结算|赠送额");
        add("decCardSPCentMoney", "账单结算|卡内指定结算|积分额");
        add("decCardSPEAccountMoney", "账单结算|卡内指定结算|附金额");
    } else {
        add("decItemTimeAccountMoney", "账单结算|项目计次|账户额");
        add("decItemTimePayFundMoney", "账单结算|项目计次|实收额");
    }
    add("decBuyPackageAfterDiscountMoney", "账单结算|销售套餐|折后金额");
    add("decBuyPackageFundMoney", "账单结算|销售套餐|充卡金");
    add("decBuyPackagePresentMoney", "账单结算|销售套餐|送金额");
    add("decBuyPackageFundCent", "账单结算|销售套餐|充积分");
    add("decBuyPackageFundExtraMoney", "账单结算|销售套餐|充附金");
    add("decConsumeAddCent", "账单结算|卡消费积分");
    add("decMemberCreditTotal", "会员挂帐|借款");
    add("decMemberCreditBack_Cash", "会员挂账|还款|现金");
    add("decMemberCreditBack_Bank", "会员挂账|还款|银行卡");
    add("decMemberCreditBack_Free", "会员挂账|还款|免单");
    extras(&ExtraPayMode::back, "decMemberBack_", "会员挂账|还款|");
    if (!newStyle)
        for (const char *field : kNewStyleOnly)
            c.erase(std::remove_if(c.begin(), c.end(), [field](const RunColumn &r) { return r.field == QLatin1String(field); }),
                    c.end());
    return c;
}

SheetRows ShopDaySheet::ListDays(const QDate &month, const QList<RunColumn> &fixed, const RunColumns &run)
{
    // Extract relies on this order: it clears everything from the third field on and takes the
    // last fields as the run-time ones.
    QStringList fields{QStringLiteral("dtmDate"), QStringLiteral("vhrWeek")};
    for (const RunColumn &c : fixed)
        fields << c.field;
    for (const RunColumn &c : run.columns)
        fields << c.field;
    return ListMonthDays(month, fields);
}

void ShopDaySheet::Extract(SheetRows &rows, int billRange, const QList<ExtraPayMode> &extra, const RunColumns &run,
                           bool categories, bool onlyTotal, const std::function<void(int)> &step)
{
    TurnoverFigures figures(m_db);
    // Names the column of an extra pay mode for one use. The result is an empty name when the mode
    // is not in the list, is hidden, or has no place for that use, so it may be called with any
    // mode a query returns.
    const auto extraField = [&extra](bool ExtraPayMode::*use, int mode, const char *prefix) {
        for (const ExtraPayMode &m : extra)
            if (m.mode == mode && m.show && m.*use)
                return QLatin1String(prefix) + QString::number(mode);
        return QString();
    };
    // Modes 2, 5 and 7 are not in this map because each of them fills two columns; the loop over
    // the pay lines handles them separately.
    const QHash<int, QString> saleModes{{1, QStringLiteral("decCashMoney")},     {3, QStringLiteral("decCentDesc")},
                                        {6, QStringLiteral("decBankCardMoney")}, {8, QStringLiteral("decMoneyFreeMoney")},
                                        {10, QStringLiteral("decMemberCreditMoney")},
                                        {11, QStringLiteral("decCardPresentDesc")}};
    const QHash<int, QString> fundModes{{1, QStringLiteral("decCardMoney_Cash")}, {6, QStringLiteral("decCardMoney_Bank")},
                                        {8, QStringLiteral("decCardMoney_Free")}, {10, QStringLiteral("decCardMoney_Credit")},
                                        {5, QStringLiteral("decCardMoney_MoneyTicket")}};
    const QHash<int, QString> backModes{{1, QStringLiteral("decMemberCreditBack_Cash")},
                                        {6, QStringLiteral("decMemberCreditBack_Bank")},
                                        {8, QStringLiteral("decMemberCreditBack_Free")}};
    // With 60 fields of which 8 are run-time ones, the first of these is at index 52. A group's
    // fieldIndex counts from there.
    const int firstRun = int(rows.fields.size()) - int(run.columns.size());
    int done = 0;
    for (std::size_t at = 0; at < rows.rows.size(); ++at) {
        SheetRowStore::RowEdit edit(rows.rows, at);
        QVariantList &row = edit.list;
        // Row::add adds to what a cell holds, so without this clearing a second run over the same
        // rows would double every figure. The first two cells, date and weekday, are kept.
        for (int i = 2; i < row.size(); ++i)
            row[i] = QVariant();
        const QDate day = row.value(0).toDate();
        // The day runs up to but not including the next midnight: a bill of 00:00 on the 2nd
        // belongs to the 2nd and not also to the 1st.
        const QDateTime s(day, QTime(0, 0)), e(day.addDays(1), QTime(0, 0));
        Row r(row, rows);
        int bills = 0;
        r.add("decTodayMoney", figures.ShopKind(0, 0, s, e, billRange, bills));

        // The day's sale bills and their buyers.
        QSqlQuery q = m_db.query(
            kDayBills + QStringLiteral("select count(*), sum(case when c.intBuyerSex=1 then 1 when c.intBuyerSex=2 then 0 "
                                       "when c.intBuyerType=1 or m.vhrSex='女' then 1 else 0 end), "
                                       "sum(case when c.intBuyerSex=2 then 1 when c.intBuyerSex=1 then 0 "
                                       "when c.intBuyerType=2 or m.vhrSex='男' then 1 else 0 end) from bl c left join "
                                       "Member_Info m on c.intBuyerType=3 and m.intID=c.intBuyerID"),
            {s, e, billRange});
        // The sex noted on the bill decides first, 1 for a woman and 2 for a man. Without it the
        // buyer type (1 or 2) or the member's own record decides, and a bill that settles it in
        // none of these ways counts in the total only, so women and men may add up to less. A day
        // without bills still returns one row, whose null sums read as 0.
        if (q.next()) {
            r.add("intTodayPers", q.value(0).toDouble());
            r.add("intTodayPers_W", q.value(1).toDouble());
            r.add("intTodayPers_M", q.value(2).toDouble());
        }
        // The condition on d.intType belongs to the join: type 2 lines refer to deposits and type
        // 3 lines to credit repayments, so the same intBillID can stand for records of different
        // tables.
        q = m_db.query(kDayBills + QStringLiteral("select d.intPayMode, sum(d.decPayMoney), sum(d.decAccountMoney), "
                                                  "sum(d.decRealMoney), sum(d.decCashMoney), sum(d.decAddCent) from bl c "
                                                  "inner join Sale_BillPayDetails d on d.intBillID=c.intID and d.intType=1 "
                                                  "group by d.intPayMode"),
                       {s, e, billRange});
        while (q.next()) {
            const int mode = q.value(0).toInt();
            const double pay = q.value(1).toDouble();
            if (saleModes.contains(mode))
                r.add(saleModes.value(mode), pay);
            // These two modes show the account amount and the real amount of the pay line, not
            // decPayMoney.
            if (mode == 2 || mode == 7) {
                r.add(mode == 2 ? "decMoneyCardMoney" : "decItemTimeAccountMoney", q.value(2).toDouble());
                r.add(mode == 2 ? "decMoneyCardFundMoney" : "decItemTimePayFundMoney", q.value(3).toDouble());
            }
            if (mode == 5) {
                r.add("decMoneyTicketMoney", pay);
                r.add("decMoneyTicketMoney2", q.value(4).toDouble());
            }
            r.add(extraField(&ExtraPayMode::sale, mode, "decSalePayMode_"), pay);
            r.add("decConsumeAddCent", q.value(5).toDouble());
        }
        q = m_db.query(kDayBills + QStringLiteral("select t.intAccountCate, sum(t.decPayMoney) from bl c inner join "
                                                  "Sale_BillPayDetails d on d.intBillID=c.intID and d.intPayMode=7 and "
                                                  "ifnull(d.intType,1)=1 inner join Sale_PayItemTimeDetails t on "
                                                  "t.intPayDetailID=d.intID group by t.intAccountCate"),
                       {s, e, billRange});
        // Splits the mode 7 payments once more by the account they were drawn from. Categories 3,
        // 5 and 7 have columns of their own; the others are already within the two decItemTime
        // figures.
        while (q.next()) {
            const int cate = q.value(0).toInt();
            r.add(cate == 5 ? "decCardSPPresentMoney" : cate == 3 ? "decCardSPCentMoney" : cate == 7 ? "decCardSPEAccountMoney" : "",
                  q.value(1).toDouble());
        }
        q = m_db.query(kDayBills + QStringLiteral("select sum(b.decDiscountTotal) from bl c inner join Sale_BillEntry b on "
                                                  "b.intBillID=c.intID where b.intBuyPackageID>0"),
                       {s, e, billRange});
        if (q.next())
            r.add("decBuyPackageAfterDiscountMoney", q.value(0).toDouble());
        q = m_db.query(kDayBills + QStringLiteral("select i.intType, i.intItemID, i.decMoney from bl c inner join "
                                                  "Sale_BillEntry b on b.intBillID=c.intID inner join Sale_PackageInnerItems i "
                                                  "on i.intSaleEntryID=b.intID"),
                       {s, e, billRange});
        // The rows come ungrouped and are sorted out here by type and item together. For type 3
        // the item is a marker when negative: (3, -2, 50) adds 50 to decBuyPackagePresentMoney,
        // while (3, 12, 50) adds it to decBuyPackageFundExtraMoney. A pair that fits no branch,
        // such as type 2 with a real item, is left out.
        while (q.next()) {
            const int type = q.value(0).toInt(), item = q.value(1).toInt();
            const double money = q.value(2).toDouble();
            if (type == 2 && item == 0)
                r.add("decBuyPackageFundMoney", money);
            else if (type == 3 && item == -1)
                r.add("decBuyPackageFundCent", money);
            else if (type == 3 && item == -2)
                r.add("decBuyPackagePresentMoney", money);
            else if (type == 3 && item > 0)
                r.add("decBuyPackageFundExtraMoney", money);
        }

        // Card issues, deposits and their payments (voided deposits are no
        // longer among the deposit bills), withdrawals and service charges.
        const QVariantList period = inPeriod(s, e);
        // From here on the bill range narrows only the member credit total and the categories;
        // cards, deposits, withdrawals, service charges and repayments are the same for every
        // range.
        r.add("intCardCount",
              m_db.scalar(QStringLiteral("select count(*) from Card_OperateRecords where intType=1 and ") +
                              dayIn(QStringLiteral("dtmBillDate"), QStringLiteral("dtmTime")),
                          period)
                  .toDouble());
        // Used as a subquery twice below. Each use brings dayIn's four placeholders with it and so
        // must be bound with `period`, not with the plain start and end.
        const QString deposits = QStringLiteral("select * from SaveMoneyBill where ") +
            dayIn(QStringLiteral("dtmBillDate"), QStringLiteral("dtmCreateTime"));
        q = m_db.query(QStringLiteral("select sum(decAccountMoney), sum(decFundMoney), sum(decPresentMoney), "
                                      "sum(decPresentCent) from (") + deposits + QLatin1Char(')'),
                       period);
        if (q.next()) {
            r.add("decCardMoney", q.value(0).toDouble());
            r.add("decCardFundMoney", q.value(1).toDouble());
            r.add("decFundPresentMoney", q.value(2).toDouble());
            r.add("decFundPresentCent", q.value(3).toDouble());
        }
        // SQLite keeps the table order of a cross join. An inner join would leave the planner free
        // to start from the pay lines.
        q = m_db.query(QStringLiteral("select d.intPayMode, sum(d.decPayMoney) from (") + deposits +
                           // The day's deposits lead and their pay lines are found by their bill:
                           // led by the pay lines, every pay line of the history was read each day.
                           QStringLiteral(") f cross join Sale_BillPayDetails d where d.intBillID=f.intID and d.intType=2 "
                                          "group by d.intPayMode"),
                       period);
        while (q.next()) {
            const int mode = q.value(0).toInt();
            // A mode is looked up both among the fixed ones and among the extra ones; a lookup
            // that fails gives an empty name.
            r.add(fundModes.value(mode), q.value(1).toDouble());
            r.add(extraField(&ExtraPayMode::fund, mode, "decCardMoney_"), q.value(1).toDouble());
        }
        r.add("decCardWithdrawalMoney",
              m_db.scalar(QStringLiteral("select sum(decMoney) from Card_WithdrawalRecords where ") +
                              dayIn(QStringLiteral("dtmBillDate"), QStringLiteral("dtmTime")),
                          period)
                  .toDouble());
        // There is no second date to fall back on here: a charge without a bill date compares as
        // null and counts on no day.
        r.add("decServiceChargeDeductMoney",
              m_db.scalar(QStringLiteral("select sum(decMoney) from Card_ServiceChargeRecord where datetime(dtmBillDate)>=? "
                                         "and datetime(dtmBillDate)<?"),
                          {s, e})
                  .toDouble());

        // Member credit lent (by sale or deposit) and paid back. A deposit's
        // pay line is no sale bill: a bill range other than all keeps the
        // sale bills of that range only.
        r.add("decMemberCreditTotal",
              m_db.scalar(QStringLiteral("select sum(d.decPayMoney) from Sale_BillPayDetails d left join Sale_Bill c on "
                                         "d.intType=1 and c.intID=d.intBillID where d.intType in (1,2) and d.intPayMode=10 "
                                         "and d.dtmPayTime>=? and d.dtmPayTime<? and (?=0 or (c.intID is not null and "
                                         "((?=1 and ifnull(c.intBuyerType,0)<>3) or (?=2 and c.intBuyerType=3))))"),
                          {s, e, billRange, billRange, billRange})
                  .toDouble());
        // The inner join leaves out pay lines whose repayment record is gone.
        q = m_db.query(QStringLiteral("select d.intPayMode, sum(d.decPayMoney) from Sale_BillPayDetails d inner join "
                                      "Member_CreditAccountBackMoneyRecords b on b.intID=d.intBillID where d.intType=3 and "
                                      "d.dtmPayTime>=? and d.dtmPayTime<? group by d.intPayMode"),
                       {s, e});
        while (q.next()) {
            const int mode = q.value(0).toInt();
            r.add(backModes.value(mode), q.value(1).toDouble());
            r.add(extraField(&ExtraPayMode::back, mode, "decMemberBack_"), q.value(1).toDouble());
        }

        if (categories) {
            // Gathers the kinds since the last category total, so each total group has to follow
            // its kinds in run.groups. Kinds of 300 and 200 in the sum and one of 50 outside it
            // give a total of 500, after which the next category starts from 0.
            double subtotal = 0;
            for (const FieldGroup &g : run.groups) {
                const int at = firstRun + g.fieldIndex;
                if (g.categoryTotal && !onlyTotal) {
                    PutPositive(row, at, subtotal);
                    subtotal = 0;
                    continue;
                }
                // With totals only, the kinds are skipped, so no subtotal builds up and each total
                // group is asked for directly below.
                if (onlyTotal && !g.categoryTotal)
                    continue;
                int count = 0;
                // A total group passes its itemKind as the second argument and a single kind as
                // the first, with 0 for the other. The count goes to the group's first cell and
                // the money to the one after it.
                const double total = g.categoryTotal ? figures.ShopKind(0, g.itemKind, s, e, billRange, count)
                                                     : figures.ShopKind(g.itemKind, 0, s, e, billRange, count);
                PutPositive(row, at, count, !g.categoryTotal);
                PutPositive(row, at + 1, total);
                if (g.inSum)
                    subtotal += total;
            }
        }
        if (step)
            step(++done);
    }
}

} // namespace quellix
