/*
 * Backs a per-day bill checking sheet: it loads one day's paid bills with their lines and
 * payments, lets a caller filter and sort them, and edits who served each line and what they earn.
 * LoadDay takes a snapshot in a Day, and the other methods address it by row index, so an index is
 * valid only for the Day it came from. For one line the path is LoadPersons, optionally ReadRules
 * to refresh the rates, then StorePersons, which recomputes the money and writes it. Changes to
 * bills, lines and employee rows are followed by an upload entry, and StorePersons also queues a
 * recalculation of the bill. RecomputeDay runs that path over the unaudited bills of a day and
 * then rebuilds a day table through the host.
 */
#include "BillTrialSheet.h"

#include "core/common/IBackCalcQueue.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Money.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

#include <algorithm>

namespace quellix {

namespace {

// Gives the exclusive upper bound of a one-day range: "2024-01-31" becomes "2024-02-01". Comparing
// with >= date and < next day keeps rows whose stored value also carries a time of day. A text
// that does not parse gives an empty string.
QString nextDay(const QString &date)
{
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

// Of a rate and a fixed amount only one is kept: a value not 0 wins.
bool isSet(const QVariant &v) { return !v.isNull() && v.toDouble() != 0; }

// Turns 0 into NULL, so that an unset value has one form in the sheet and in the table.
QVariant nullable(const QVariant &v) { return isSet(v) ? v : QVariant(); }

// Labels for the three free rows that LoadPersons offers when an item has no operations. The
// length of this list is also the number of stored rows that such a line can show.
const QStringList &slotNames()
{
    static const QStringList names = {QStringLiteral("第①个提成"), QStringLiteral("第②个提成"), QStringLiteral("第③个提成")};
    return names;
}

// Picks the amount a percentage is applied to. Modes without a case of their own, including 0 from
// a NULL column, fall back to the discounted total.
double baseOf(int mode, double total, double discountTotal, double payMoney, double fundMoney, double turnoverBase, bool gain)
{
    switch (mode) {
    case 2:
        return total;
    case 3:
        return payMoney;
    case 4:
        return fundMoney;
    case 5:
        // Mode 5 builds the commission on the turnover base, so it has a meaning only for a gain.
        // While the turnover base itself is being worked out it yields 0, because that base does
        // not exist yet.
        return gain ? turnoverBase : 0.0;
    default:
        return discountTotal;
    }
}

} // namespace

// The upload queue may be null; enqueue then drops the entry and the rest works unchanged.
BillTrialSheet::BillTrialSheet(DbConnection &db, Tdm_DAO &dao, DbLock &lock, IBackCalcQueue &queue, IBillAuditHost &host,
                               IUploadQueue *upload)
    : m_db(db), m_dao(dao), m_lock(lock), m_queue(queue), m_host(host), m_upload(upload)
{
}

QStringList BillTrialSheet::BusinessDays()
{
    QStringList days;
    m_dao.GetBusinessDayList(days);
    return days;
}

// Pairs of id and "code:name" for a choice list. A NULL stop flag counts as active.
QList<QPair<int, QString>> BillTrialSheet::Cashiers()
{
    QList<QPair<int, QString>> list;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from BasicData_SysUser where ifnull(bitIsStoped,0)=0 "
                                            "order by vhrCode"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString() + QLatin1Char(':') + q.value(2).toString()});
    return list;
}

QList<QPair<int, QString>> BillTrialSheet::Employees()
{
    QList<QPair<int, QString>> list;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from Employee where ifnull(bitIsDel,0)=0 order by vhrCode"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString() + QLatin1Char(':') + q.value(2).toString()});
    return list;
}

// Reads everything the sheet shows for one day in four queries. An empty date returns a Day
// without rows. Lines and payments are chosen by date alone, without the paid and not-backed-out
// conditions of the bills query, so they can hold rows whose bill is not in day.bills; look them
// up through a bill id.
BillTrialSheet::Day BillTrialSheet::LoadDay(const QString &date)
{
    Day day;
    day.date = date;
    if (date.isEmpty())
        return day;
    const QString from = date, to = nextDay(date);
    {
        // Only bills that have an account time and are not backed out are listed. A merged bill
        // takes its coefficient from its parent, and a missing coefficient counts as 1.
        // vhrBillCode2 puts the parent's code in front of the bill's own, which lets FilterBills
        // sort a merged bill behind its parent.
        QSqlQuery q = m_db.query(
            QStringLiteral(
                "select b.intID, b.vhrBillCode, b.vhrAddCode, b.dtmFillDate, b.dtmCreateTime, b.dtmAccountTime, b.intBuyerType, "
                "b.intBuyerSex, b.vhrBuyerCardCode, case when ifnull(b.intBuyerID,0)>0 then b.vhrBuyerName end as vhrBuyerName_Ref, "
                "b.decSaleTotal, b.decDiscountTotal, b.decAccountReceivable, "
                "ifnull(case when ifnull(b.intParentBillID,0)>0 then p.decGainMoneyRote else b.decGainMoneyRote end,1) as decGainMoneyRote2, "
                "(select vhrName from BasicData_SysUser u where u.intID=b.intAccountManID and ifnull(u.bitIsStoped,0)=0) as vhrBanker, "
                "(select vhrName from BasicData_SysUser u where u.intID=b.intFillManID and ifnull(u.bitIsStoped,0)=0) as vhrFillBill, "
                "(select vhrName from BasicData_SysUser u where u.intID=b.intTrialer and ifnull(u.bitIsStoped,0)=0) as vhrTrialer, "
                "case when ifnull(b.intParentBillID,0)>0 then 1 else 0 end as bitUnionBill, "
                "b.intAccountManID, ifnull(b.intTrialer,0) as intTrialerShown, "
                "case when ifnull(b.intParentBillID,0)>0 then ifnull(p.vhrBillCode,'')||b.vhrBillCode else b.vhrBillCode end as vhrBillCode2, "
                "case when b.intBuyerType in (3,4) then 2 else 1 end as intBillKind, b.intCardTypeID, b.intParentBillID, b.uGUID "
                "from Sale_Bill b left join Sale_Bill p on p.intID=b.intParentBillID "
                "where ifnull(b.intBackOut,0)=0 and ifnull(b.dtmAccountTime,'')<>'' and b.dtmFillDate>=? and b.dtmFillDate<? "
                "order by b.vhrBillCode"),
            {from, to});
        day.bills = SheetRows::Read(q);
    }
    {
        // The lines of the day's bills, and of the bills merged into them
        // (shown under the main bill); both found through the date and
        // parent indexes, so lines of other days are never read.
        QSqlQuery q = m_db.query(
            QStringLiteral(
                "select l.intID, l.intBillID, l.intItemType, l.intItemID, l.vhrItemCode, l.vhrItemName, l.vhrSpec, l.vhrUnitName, "
                "l.decAmount, l.decPrice, l.decTotal, l.decDiscount, l.decDiscountTotal, l.decPayMoney, l.decPayFundMoney, "
                "l.vhrNote, l.vhrEmployeeName, i.vhrName as vhrItem, i.decGainRate as decTogeterGainRate, "
                "case when ifnull(b.intParentBillID,0)>0 and p.intID is not null then 1 else 0 end as intUnionBill, "
                "case when ifnull(b.intParentBillID,0)>0 and p.intID is not null then p.intID else b.intID end as intBillID2 "
                "from Sale_BillEntry l join Sale_Bill b on b.intID=l.intBillID left join Sale_Bill p on p.intID=b.intParentBillID "
                "and p.dtmFillDate>=? and p.dtmFillDate<? left join ProductItem i on i.intID=l.intItemID "
                "where l.intBillID in (select intID from Sale_Bill where dtmFillDate>=? and dtmFillDate<? "
                "union all select c.intID from Sale_Bill m join Sale_Bill c on c.intParentBillID=m.intID "
                "where m.dtmFillDate>=? and m.dtmFillDate<?) "
                "order by l.intID"),
            {from, to, from, to, from, to});
        day.lines = SheetRows::Read(q);
    }
    {
        // A NULL intType is treated as 1, here and in the time details below, so both sets cover
        // the same payments.
        QSqlQuery q = m_db.query(QStringLiteral("select d.* from Sale_BillPayDetails d join Sale_Bill b on b.intID=d.intBillID "
                                                "where ifnull(d.intType,1)=1 and b.dtmFillDate>=? and b.dtmFillDate<? order by d.intID"),
                                 {from, to});
        day.payments = SheetRows::Read(q);
    }
    {
        QSqlQuery q = m_db.query(QStringLiteral("select t.* from Sale_PayItemTimeDetails t join Sale_BillPayDetails d on "
                                                "d.intID=t.intPayDetailID join Sale_Bill b on b.intID=d.intBillID where "
                                                "ifnull(d.intType,1)=1 and b.dtmFillDate>=? and b.dtmFillDate<?"),
                                 {from, to});
        day.timeDetails = SheetRows::Read(q);
    }
    return day;
}

// Returns row indexes into bills in display order and leaves the rows themselves unmoved. A filter
// field that is 0 or empty does not restrict anything.
std::vector<std::size_t> BillTrialSheet::FilterBills(const SheetRows &bills, const Filter &f)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bills.rows.size(); ++i) {
        auto v = [&](const char *name) { return bills.value(i, QString::fromLatin1(name)); };
        if (f.cashierId > 0 && v("intAccountManID").toInt() != f.cashierId)
            continue;
        // An audit filter of 1 keeps audited bills and 2 keeps unaudited ones. A bill counts as
        // audited when an auditor id above 0 is stored.
        const bool audited = v("intTrialerShown").toInt() > 0;
        if ((f.audit == 1 && !audited) || (f.audit == 2 && audited))
            continue;
        if (!f.addCode.isEmpty() && !v("vhrAddCode").toString().startsWith(f.addCode, Qt::CaseInsensitive))
            continue;
        // A range of 1 leaves out buyer type 3, and 2 keeps nothing else.
        const bool card = v("intBuyerType").toInt() == 3;
        if ((f.range == 1 && card) || (f.range == 2 && !card))
            continue;
        order.push_back(i);
    }
    // Sorting by vhrAddCode takes precedence over keeping merged bills together.
    const QString key = f.sort == 1 ? QStringLiteral("vhrAddCode")
                        : f.mergedTogether ? QStringLiteral("vhrBillCode2")
                                           : QStringLiteral("vhrBillCode");
    // Codes are compared as text, so "10" comes before "9". The stable sort leaves bills with
    // equal keys in the order LoadDay read them, which is by bill code.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return bills.value(a, key).toString() < bills.value(b, key).toString();
    });
    return order;
}

// Matches on intBillID2, so a main bill also returns the lines of bills merged into it. A merged
// bill whose parent is of the same day returns none, which keeps a line from being handled twice
// when looping over the bills.
std::vector<std::size_t> BillTrialSheet::LinesOf(const Day &day, int billId)
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < day.lines.rows.size(); ++i)
        if (day.lines.value(i, QStringLiteral("intBillID2")).toInt() == billId)
            rows.push_back(i);
    return rows;
}

// Matches on the payment's own bill: unlike lines, payments are not moved to the main bill.
std::vector<std::size_t> BillTrialSheet::PaymentsOf(const Day &day, int billId)
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < day.payments.rows.size(); ++i)
        if (day.payments.value(i, QStringLiteral("intBillID")).toInt() == billId)
            rows.push_back(i);
    return rows;
}

// Builds the rows of the employee table for one line in two steps: first the empty rows, from
// operations or from the fixed slots, then the stored employees laid over them. Rows nobody is
// assigned to stay in the list with no stored id. A line index out of range gives an empty list.
QList<BillTrialSheet::GainPerson> BillTrialSheet::LoadPersons(const SheetRows &lines, std::size_t line)
{
    QList<GainPerson> persons;
    if (line >= lines.rows.size())
        return persons;
    const int itemId = lines.value(line, QStringLiteral("intItemID")).toInt();
    const int lineId = lines.value(line, QStringLiteral("intID")).toInt();
    // The item's own operations, else those of its default operation kind,
    // else of its category's.
    {
        // The item's own operations are identified by operateId, and those found through an
        // operation kind by operateId2. The two come from different tables, so the same number in
        // both does not mean the same operation.
        QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName, decRate from SvrItemOperate where intItemID=? order by vhrCode"),
                                 {itemId});
        while (q.next()) {
            GainPerson p;
            p.operateId = q.value(0).toInt();
            p.operateName = q.value(1).toString();
            p.operateRate = q.value(2);
            persons.append(p);
        }
    }
    if (persons.isEmpty()) {
        // The item's default kind is looked up first; the category's is used only when that lookup
        // gives NULL.
        QSqlQuery q = m_db.query(
            QStringLiteral("select d.intID, d.vhrName, d.decRate from Item_OperateDetails d where d.intOperateKindID=ifnull("
                           "(select intOperateKindID from Item_DefaultOperate where intItemID=? limit 1),"
                           "(select c.intOperateKindID from ItemCate_DefaultOperate c join ProductItem i on i.intProItemType=c.intCateID "
                           "where i.intID=? limit 1)) order by d.vhrCode"),
            {itemId, itemId});
        while (q.next()) {
            GainPerson p;
            p.operateId2 = q.value(0).toInt();
            p.operateName = q.value(1).toString();
            p.operateRate = q.value(2);
            persons.append(p);
        }
    }
    const bool operations = !persons.isEmpty();
    if (!operations)
        for (const QString &name : slotNames()) {
            GainPerson p;
            p.operateName = name;
            persons.append(p);
        }
    // Ordering by intID keeps the slots steady: without operations, the first stored row fills the
    // first slot, the second row the second, and so on.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intEmployeeID, vhrEmployeeCode, vhrEmployeeName, intGainType, decGainValue, "
                                            "decGainMoney, decCostRate, decCostValue, bitIsAssigner, decTurnoverRate, decTurnoverValue, "
                                            "decTurnoverMoney, intItemOperate, intItemOperate2, bitBeforeCostGain from Sale_EntryEmployee "
                                            "where intSaleEntryID=? order by intID"),
                             {lineId});
    int slot = 0;
    while (q.next()) {
        GainPerson *p = nullptr;
        // With operations, a stored row is placed by its operation id, and intItemOperate2 counts
        // only when intItemOperate is not set. Without them it takes the next free slot, and rows
        // beyond the last slot are not shown.
        if (operations) {
            const int op = q.value(13).toInt(), op2 = q.value(14).toInt();
            for (GainPerson &candidate : persons)
                if ((op > 0 && candidate.operateId == op) || (op <= 0 && op2 > 0 && candidate.operateId2 == op2)) {
                    p = &candidate;
                    break;
                }
        } else if (slot < persons.size()) {
            p = &persons[slot++];
        }
        if (!p)
            continue;   // an operation the item no longer has: not shown, kept
        p->id = q.value(0).toInt();
        p->employeeId = q.value(1).toInt();
        p->employeeCode = q.value(2).toString();
        p->employeeName = q.value(3).toString();
        // One column holds either a rate or a fixed amount, and intGainType tells which: 19 is a
        // rate, anything else is read as an amount. StorePersons writes the pair back as 19 or 20,
        // so both places must change together.
        if (isSet(q.value(5))) {
            if (q.value(4).toInt() == 19)
                p->gainRate = q.value(5);
            else
                p->gainValue = q.value(5);
        }
        p->gainMoney = q.value(6).toDouble();
        p->costRate = nullable(q.value(7));
        p->costValue = nullable(q.value(8));
        p->specify = q.value(9).toInt() != 0;
        p->turnoverRate = q.value(10).isNull() ? QVariant() : q.value(10);
        p->turnoverValue = nullable(q.value(11));
        p->turnoverMoney = q.value(12).toDouble();
        p->beforeCostGain = q.value(15).toInt() != 0;
    }
    return persons;
}

// Works out the amounts that turnover, commission and cost are calculated from for one line. The
// item's calculation mode replaces the host's defaults as a set; without a mode, or when its row
// is not found, the defaults stay.
BillTrialSheet::Bases BillTrialSheet::basesOf(const SheetRows &lines, std::size_t line)
{
    auto v = [&](const char *name) { return lines.value(line, QString::fromLatin1(name)).toDouble(); };
    const int modeId = m_dao.GetItemGainCalcModeId(lines.value(line, QStringLiteral("intItemID")).toInt());
    IBillAuditHost::DefaultBases d = m_host.Defaults();
    if (modeId > 0) {
        QSqlQuery q = m_db.query(QStringLiteral("select intTurnoverCalcBaseMode, intGainCalcBaseMode, intCostCalcBaseMode, "
                                                "intCalcTurnoverHasItemCost from Empl_ItemGainCalcMode where intID=?"),
                                 {modeId});
        if (q.next()) {
            d.turnoverBase = q.value(0).toInt();
            d.gainBase = q.value(1).toInt();
            d.costBase = q.value(2).toInt();
            d.turnoverNetOfCost = q.value(3).toInt() != 0;
        }
    }
    const double total = v("decTotal"), disc = v("decDiscountTotal"), pay = v("decPayMoney"), fund = v("decPayFundMoney");
    Bases b;
    // Turnover has to come before gain, since gain mode 5 uses it as its base.
    b.turnover = baseOf(d.turnoverBase, total, disc, pay, fund, 0, false);
    b.gain = baseOf(d.gainBase, total, disc, pay, fund, b.turnover, true);
    // Cost knows just two bases: 2 is the undiscounted total, every other value the discounted
    // one.
    b.cost = d.costBase == 2 ? total : disc;
    b.netOfCost = d.turnoverNetOfCost;
    return b;
}

double BillTrialSheet::GainBase(const SheetRows &lines, std::size_t line)
{
    return line < lines.rows.size() ? basesOf(lines, line).gain : 0.0;
}

// Performance credited to one person. A fixed turnover value wins over any rate, and no employee
// means 0. Otherwise the rate, 100 when unset, is applied to the turnover base, after taking off
// the cost if the item's mode asks for it.
double BillTrialSheet::TurnoverMoney(const SheetRows &lines, std::size_t line, const GainPerson &p)
{
    if (p.employeeId <= 0)
        return 0;
    if (isSet(p.turnoverValue))
        return p.turnoverValue.toDouble();
    const Bases b = basesOf(lines, line);
    const double r = isSet(p.turnoverRate) ? p.turnoverRate.toDouble() : 100.0;
    // A fixed cost wins over a cost rate. With a base of 200, a cost of 40 and a rate of 50 the
    // result is 50 * (200 - 40) / 100 = 80. A cost above the base gives 0 and not a negative
    // performance.
    if (b.netOfCost && isSet(p.costValue)) {
        const double c = p.costValue.toDouble();
        return b.turnover >= c ? r * (b.turnover - c) / 100 : 0.0;
    }
    if (b.netOfCost && isSet(p.costRate)) {
        // The cost rate applies to the cost base, which can differ from the turnover base. With
        // both at 200, a cost rate of 10 gives 20, and a turnover rate of 50 then gives 50 * 180 /
        // 100 = 90.
        const double k = p.costRate.toDouble() * b.cost / 100;
        return b.turnover > k ? r * (b.turnover - k) / 100 : 0.0;
    }
    return b.turnover * r / 100;
}

// Replaces the person's rates and amounts with those the host's rules give. It changes only p in
// memory and computes no money for an assigned employee; StorePersons does both the calculation
// and the writing. Without an employee the two money fields are cleared and the rates are left as
// they are.
void BillTrialSheet::ReadRules(const Day &day, std::size_t line, GainPerson &p)
{
    if (p.employeeId <= 0) {
        p.turnoverMoney = 0;
        p.gainMoney = 0;
        return;
    }
    int buyerType = 0, cardType = 0;
    // Buyer and card type come from the line's own bill, so a line of a merged bill is judged by
    // that bill and not by the main one.
    const int billId = day.lines.value(line, QStringLiteral("intBillID")).toInt();
    QSqlQuery q = m_db.query(QStringLiteral("select intBuyerType, intCardTypeID from Sale_Bill where intID=?"), {billId});
    if (q.next()) {
        buyerType = q.value(0).toInt();
        cardType = q.value(1).toInt();
    }
    const IBillAuditHost::Rules r = m_host.ReadRules(p.employeeId, day.lines.value(line, QStringLiteral("intItemID")).toInt(),
                                                     p.operateId, p.operateId2, p.specify, buyerType, cardType);
    // For turnover, a negative result means no rule and 0 is kept, though TurnoverMoney treats a 0
    // as unset too. For cost and gain, 0 already means no rule.
    auto positive = [](double v) { return v >= 0 ? QVariant(v) : QVariant(); };
    p.turnoverRate = positive(r.turnoverRate);
    p.turnoverValue = positive(r.turnoverValue);
    p.costRate = r.costRate > 0 ? QVariant(r.costRate) : QVariant();
    p.costValue = r.costValue > 0 ? QVariant(r.costValue) : QVariant();
    p.gainRate = r.gainRate > 0 ? QVariant(r.gainRate) : QVariant();
    p.gainValue = r.gainValue > 0 ? QVariant(r.gainValue) : QVariant();
}

// Recomputes performance and commission for all persons of a line, then writes them in one
// transaction. The list is updated in place: new rows receive their id and removed rows lose it,
// so the same list can be stored again. Pass the full list from LoadPersons, because both the
// commission and the names on the line are made from it. The line index must exist in day.lines.
void BillTrialSheet::StorePersons(const Day &day, std::size_t line, QList<GainPerson> &persons)
{
    const SheetRows &lines = day.lines;
    auto lv = [&](const char *name) { return lines.value(line, QString::fromLatin1(name)); };
    const int lineId = lv("intID").toInt();
    const int billId = lv("intBillID").toInt();
    const int itemId = lv("intItemID").toInt();
    bool operations = false;
    // One row with an operation is enough to treat the whole line as split into operations.
    for (const GainPerson &p : persons)
        operations = operations || p.operateId > 0 || p.operateId2 > 0;
    // Commission of every person with an employee, in table order.
    std::vector<IBillAuditHost::GainInput> inputs;
    for (GainPerson &p : persons)
        if (p.employeeId > 0) {
            p.turnoverMoney = TurnoverMoney(lines, line, p);
            IBillAuditHost::GainInput in;
            // On a line with operations, -1 marks an operation without a rate, which keeps it
            // apart from a real rate of 0. On a line without operations the rate is passed as 0.
            in.operateRate = operations ? (p.operateRate.isNull() ? -1.0 : p.operateRate.toDouble()) : 0.0;
            in.gainRate = p.gainRate.toDouble();
            in.gainValue = p.gainValue.toDouble();
            in.costRate = p.costRate.toDouble();
            in.costValue = p.costValue.toDouble();
            in.turnoverMoney = p.turnoverMoney;
            in.beforeCost = p.beforeCostGain;
            inputs.push_back(in);
        }
    if (!inputs.empty()) {
        IBillAuditHost::LineMoney money;
        money.total = lv("decTotal").toDouble();
        // The host gets the discount as the amount taken off: a total of 100 with a discounted
        // total of 80 gives 20.
        money.discount = money.total - lv("decDiscountTotal").toDouble();
        money.payMoney = lv("decPayMoney").toDouble();
        money.fundMoney = lv("decPayFundMoney").toDouble();
        money.amount = lv("decAmount").toDouble();
        money.itemGainRate = lv("decTogeterGainRate").isNull() ? 100.0 : lv("decTogeterGainRate").toDouble();
        money.coefficient = 1;
        // The coefficient is that of the bill the line is shown under. It stays 1 when that bill
        // is not among the day's bills.
        const int billOfLine = lv("intBillID2").toInt();
        for (std::size_t i = 0; i < day.bills.rows.size(); ++i)
            if (day.bills.value(i, QStringLiteral("intID")).toInt() == billOfLine)
                money.coefficient = day.bills.value(i, QStringLiteral("decGainMoneyRote2")).toDouble();
        // The gains come back without ids and are matched by position. This loop must therefore
        // skip the same persons as the one that filled inputs; otherwise amounts would go to the
        // wrong employee. A person beyond the end of the result gets 0.
        const std::vector<double> gains = m_host.CalcLineGains(itemId, money, inputs);
        std::size_t k = 0;
        for (GainPerson &p : persons)
            if (p.employeeId > 0)
                p.gainMoney = k < gains.size() ? gains[k++] : 0.0;
    }

    QString guid;
    QList<int> posted, deleted;
    {
        // The guard is declared before the transaction and so destroyed after it: the lock is held
        // until the transaction has ended.
        DbLockGuard guard(m_lock, QStringLiteral("账单审核员工项目业绩设置改变后处理"));
        DbTransaction tx(m_db);
        // The bill's uGUID is kept for the upload entries of deleted rows, which are made after
        // this block.
        guid = m_db.scalar(QStringLiteral("select uGUID from Sale_Bill where intID=?"), {billId}).toString();
        QStringList names;
        for (GainPerson &p : persons) {
            // Clearing the employee of a stored row deletes that row. Setting the id to 0 makes a
            // later store insert a new row and not update one that is gone.
            if (p.employeeId <= 0) {
                if (p.id > 0) {
                    m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intID=?"), {p.id});
                    deleted << p.id;
                    p.id = 0;
                }
                continue;
            }
            // Code and name are copied into the row, so they are looked up when the caller has set
            // only the employee id.
            if (p.employeeCode.isEmpty() || p.employeeName.isEmpty()) {
                QSqlQuery e = m_db.query(QStringLiteral("select vhrCode, vhrName from Employee where intID=?"), {p.employeeId});
                if (e.next()) {
                    p.employeeCode = e.value(0).toString();
                    p.employeeName = e.value(1).toString();
                }
            }
            // A rate wins when both are set: a rate of 5 and an amount of 10 are stored as type 19
            // with value 5. With neither, type and value are both NULL.
            int gainType = 0;
            QVariant gainValue;
            if (isSet(p.gainRate)) {
                gainType = 19;
                gainValue = p.gainRate;
            } else if (isSet(p.gainValue)) {
                gainType = 20;
                gainValue = p.gainValue;
            }
            // A performance of the whole base is stored as no rate.
            const QVariant turnoverRate = isSet(p.turnoverRate) && p.turnoverRate.toDouble() != 100 ? p.turnoverRate : QVariant();
            const QVariant operateName = p.operateId >= 1 || p.operateId2 >= 1 ? QVariant(p.operateName) : QVariant();
            // The order must match the placeholders in columns below, one value for each, with the
            // row id added last for the where clause. Money is rounded only for storage; the
            // person in memory keeps the unrounded amounts.
            const QVariantList values = {p.employeeId, p.employeeCode, p.employeeName, lv("decTogeterGainRate"),
                                         gainType > 0 ? QVariant(gainType) : QVariant(), gainValue, p.specify ? 1 : 0,
                                         Money::round(p.gainMoney), turnoverRate, nullable(p.turnoverValue),
                                         Money::round(p.turnoverMoney), p.operateId > 0 ? QVariant(p.operateId) : QVariant(),
                                         p.operateId2 > 0 ? QVariant(p.operateId2) : QVariant(), operateName, p.operateRate,
                                         nullable(p.costRate), nullable(p.costValue), p.beforeCostGain ? 1 : 0};
            const QString columns = QStringLiteral(
                "intEmployeeID=?, vhrEmployeeCode=?, vhrEmployeeName=?, decItemGainRate=?, intGainType=?, decGainValue=?, "
                "bitIsAssigner=?, decGainMoney=?, decTurnoverRate=?, decTurnoverValue=?, decTurnoverMoney=?, intItemOperate=?, "
                "intItemOperate2=?, vhrItemOperateName=?, decRate=?, decCostRate=?, decCostValue=?, bitBeforeCostGain=?");
            if (p.id > 0) {
                QVariantList withKey = values;
                withKey << p.id;
                m_db.exec(QStringLiteral("update Sale_EntryEmployee set ") + columns + QStringLiteral(" where intID=?"), withKey);
            } else {
                // A new row is inserted with its bill and line only and then filled by the same
                // update as an existing one, so the column list exists once. The new id has to be
                // read before another insert on this connection.
                m_db.exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID, intSaleEntryID) values(?,?)"), {billId, lineId});
                p.id = int(m_db.lastInsertId());
                QVariantList withKey = values;
                withKey << p.id;
                m_db.exec(QStringLiteral("update Sale_EntryEmployee set ") + columns + QStringLiteral(" where intID=?"), withKey);
            }
            posted << p.id;
            names << p.employeeName;
        }
        // The line carries the names joined with ";", which LoadDay reads without going to the
        // employee rows. With nobody left it becomes NULL.
        m_db.exec(QStringLiteral("update Sale_BillEntry set vhrEmployeeName=? where intID=?"),
                  {names.isEmpty() ? QVariant() : QVariant(names.join(QLatin1Char(';'))), lineId});
        tx.commit();
    }
    // Queue entries are made after the commit, so they refer to rows already written. Action 1
    // announces an inserted or changed row and 2 a deleted one.
    for (int id : posted)
        enqueue(QStringLiteral("Sale_EntryEmployee"), QString(), id, 1);
    for (int id : deleted)
        enqueue(QStringLiteral("Sale_EntryEmployee"), guid, id, 2);
    enqueue(QStringLiteral("sale_billentry"), QString(), lineId, 1);
    // The recalculation is queued for the line's own bill, which for a merged bill is not the bill
    // it is shown under.
    m_queue.QueueBillRecalc(billId, IBackCalcQueue::BillAudited);
}

void BillTrialSheet::enqueue(const QString &table, const QString &guid, int id, int action)
{
    if (m_upload)
        m_upload->Enqueue(table, guid, id, action, false);
}

// The auditor's id doubles as the audited mark, so it must be above 0: LoadDay and FilterBills
// read NULL or 0 as not audited. Removing the audit clears it to NULL.
void BillTrialSheet::SetAudited(int billId, bool audited, int auditorId)
{
    m_db.exec(QStringLiteral("update Sale_Bill set intTrialer=? where intID=?"), {audited ? QVariant(auditorId) : QVariant(), billId});
    enqueue(QStringLiteral("Sale_Bill"), QString(), billId, 1);
}

// Writes both fields each time, so a caller changing one must pass the current value of the other.
void BillTrialSheet::SaveHeader(int billId, const QString &addCode, int sex)
{
    m_db.exec(QStringLiteral("update Sale_Bill set vhrAddCode=?, intBuyerSex=? where intID=?"), {addCode, sex, billId});
    enqueue(QStringLiteral("Sale_Bill"), QString(), billId, 1);
}

// An empty note is stored as NULL.
void BillTrialSheet::SaveNote(int lineId, const QString &note)
{
    m_db.exec(QStringLiteral("update Sale_BillEntry set vhrNote=? where intID=?"),
              {note.isEmpty() ? QVariant() : QVariant(note), lineId});
    enqueue(QStringLiteral("sale_billentry"), QString(), lineId, 1);
}

// Applies the current rules to the employees already assigned on a day's unaudited bills. Each
// line is stored in a transaction of its own, so stopping midway leaves the earlier lines updated.
void BillTrialSheet::RecomputeDay(const QString &date)
{
    const Day day = LoadDay(date);
    for (std::size_t b = 0; b < day.bills.rows.size(); ++b) {
        // The test is made on the bill the lines are shown under, so lines of a merged bill follow
        // the audit state of their main bill when both are of this day.
        if (day.bills.value(b, QStringLiteral("intTrialerShown")).toInt() > 0)
            continue;   // audited bills keep their serving employees
        const int billId = day.bills.value(b, QStringLiteral("intID")).toInt();
        for (std::size_t line : LinesOf(day, billId)) {
            QList<GainPerson> persons = LoadPersons(day.lines, line);
            bool any = false;
            for (GainPerson &p : persons)
                if (p.employeeId > 0) {
                    ReadRules(day, line, p);
                    any = true;
                }
            // Lines without an employee are skipped, which spares them a write, upload entries and
            // a queued recalculation.
            if (any)
                StorePersons(day, line, persons);
        }
    }
    // Comes last so that the rebuild starts after the new amounts of all lines have been
    // committed.
    RebuildDay(IBillAuditHost::DayTable::EmployeeItemTurnover, date);
}

// A date that is empty or not in yyyy-MM-dd form is ignored without an error, which also covers
// RecomputeDay being called with an empty date.
void BillTrialSheet::RebuildDay(IBillAuditHost::DayTable table, const QString &date)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        m_host.RebuildDay(table, d);
}

} // namespace quellix
