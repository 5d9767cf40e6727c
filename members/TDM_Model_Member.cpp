/*
 * Keeps cached member settings in step with their stored rows, retires or deletes gifts, and
 * totals or lists deposits, withdrawals, repayments and service charges for a period. The
 * constructor fills the cache through the loaders; the setters write the row, then the cache.
 * Deposit and withdrawal reports start from a base select whose [sLookUp] marker is replaced by a
 * where text, while a list of values is built beside it, so marks and values must keep one order.
 * The summaries and lists pass an argument text through filterOf, listRows and rowTexts, which
 * returns rows as name=value texts.
 */
#include "TDM_Model_Member.h"

#include "MemberSettings.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/TStrTools.h"

#include <QSqlRecord>

namespace quellix {

namespace {

namespace M = MemberSettings;
using P = ProfileSettings;

// The first payment line of a deposit bill with one pay mode, as a column.
QString payColumn(int mode, const char *name)
{
    // A bill without a payment in this mode yields 0 instead of null. Mode and name are pasted
    // into the text, not bound; the name becomes the alias by which the outer queries read the
    // column.
    return QStringLiteral("ifnull((select p.decPayMoney from Sale_BillPayDetails p where p.intBillID=a.intID and "
                          "p.intPayMode=%1 and p.intType=2 order by p.intID limit 1),0) as %2")
        .arg(mode)
        .arg(QString::fromUtf8(name));
}

// The deposit bills with their pay amounts; "[sLookUp]" takes the filter.
QString saveMoneyBase()
{
    // The test a.intID>0 lets each filter start with " and". The Chinese aliases are what the
    // outer selects name, so renaming one means changing GetSaveMoneyTotals, the day summary and
    // the bill list as well.
    return QStringLiteral("select a.*, %1, %2, %3, %4, %5, a.decAccountMoney as 充值金额, a.decFUNDMoney as 实收金额, "
                          "a.decPresentMoney as 赠送金额, a.decPresentCent as 赠送积分 from SaveMoneyBill a where a.intID>0 "
                          "[sLookUp]")
        .arg(payColumn(1, "现金收入"), payColumn(5, "优惠券"), payColumn(6, "银行卡"), payColumn(10, "会员挂账"),
             payColumn(8, "免单"));
}

QString withdrawalBase()
{
    // Carries the same marker and the same leading condition as saveMoneyBase, so listRows can
    // treat the two alike.
    return QStringLiteral("select a.* from Card_WithdrawalRecords a where a.intID>0 [sLookUp]");
}

QString dayText(const QDate &d)
{
    // Year first and fixed width, so comparing the texts in SQL gives the order of the days.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A set bill date between the two days, else the calendar day of the
// creation column; each compared as a range on the stamp, so that the date
// indexes serve it instead of a read of every record. Its values are added
// to `values`.
QString dateCondition(const QString &createdColumn, const QDate &begin, const QDate &end, QVariantList &values)
{
    // Four values for four marks: 2024-03-01 to 2024-03-31 binds 2024-03-01 and 2024-04-01, twice
    // over. Marks are matched by position, so values for conditions standing earlier in the text
    // must already be in the list.
    values << dayText(begin) << dayText(end.addDays(1)) << dayText(begin) << dayText(end.addDays(1));
    // A bill date, once set, decides alone: a bill dated 2024-03-31 but created on 2024-04-01
    // falls in March only. The creation column counts only where dtmBillDate is null or empty.
    // Because of the prefix a., the text fits only into a query that names its main table a.
    return QStringLiteral(" and ((a.dtmBillDate>=? and a.dtmBillDate<?) or "
                          "(%1>=? and %1<? and ifnull(a.dtmBillDate,'')=''))")
        .arg(createdColumn);
}

QDate dateOf(const QString &text)
{
    const QString t = text.trimmed();
    // A full stamp is tried first; otherwise the first ten characters are read as a day, so
    // 2024-03-05 10:30 still gives 2024-03-05. Other text gives an invalid QDate, which filterOf
    // tests for.
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt.date();
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

struct TDM_Model_Member::Filter
{
    QString cardNo;
    QDate begin, end;
    int empId = 0;
};

TDM_Model_Member::TDM_Model_Member(DbConnection &db, TDM_Model_BasicData_SystemProfile &settings, IMemberRights *rights)
    : m_db(db), m_settings(settings), m_rights(rights)
{
    // Fills the cached settings at construction, so the settings store must be usable by then. A
    // new setting needs its call here too, or its cache is not read from the store until someone
    // loads it.
    LoadBeforeMemberBirthRemindDays();
    LoadNeedAdminPSWForModifyCardType();
    LoadPCardTimeShowModeAfterSale();
    LoadPCardTimeShowModeForSaleSMS();
    LoadRemindMemberCreditBegin();
    LoadRemindMemberCreditEnd();
    LoadSaveMoneySendSMSMode();
    LoadCanCardOperateClientAffirm();
    LoadExtraRecordDefaultCate();
    LoadMemberRepaymentPrintBill();
    LoadAutoDeductServiceCharge();
    LoadMemberCardAtTermCanUse();
    LoadCreateCardCanChangeMemberCode();
    LoadSaleBillCheckCardPwdMode();
    LoadAvailableCardOnlyShowMoneyBalance();
}

// ---- settings ------------------------------------------------------------------

int TDM_Model_Member::LoadBeforeMemberBirthRemindDays()
{
    // The assignment is also the result: a call rereads the row and brings the cache up to date in
    // one step. The other loaders work alike and differ in the reader for int, bool or real.
    return m_cache.BeforeMemberBirthRemindDays = P::ReadInt(m_settings, M::BeforeMemberBirthRemindDays);
}
bool TDM_Model_Member::LoadNeedAdminPSWForModifyCardType()
{
    return m_cache.NeedAdminPSWForModifyCardType = P::ReadBool(m_settings, M::NeedAdminPSWForModifyCardType);
}
int TDM_Model_Member::LoadPCardTimeShowModeAfterSale()
{
    return m_cache.PCardTimeShowModeAfterSale = P::ReadInt(m_settings, M::PCardTimeShowModeAfterSale);
}
int TDM_Model_Member::LoadPCardTimeShowModeForSaleSMS()
{
    return m_cache.PCardTimeShowModeForSaleSMS = P::ReadInt(m_settings, M::PCardTimeShowModeForSaleSMS);
}
double TDM_Model_Member::LoadRemindMemberCreditBegin()
{
    return m_cache.RemindMemberCreditBegin = P::ReadReal(m_settings, M::RemindMemberCreditBegin);
}
double TDM_Model_Member::LoadRemindMemberCreditEnd()
{
    return m_cache.RemindMemberCreditEnd = P::ReadReal(m_settings, M::RemindMemberCreditEnd);
}
int TDM_Model_Member::LoadSaveMoneySendSMSMode()
{
    return m_cache.SaveMoneySendSMSMode = P::ReadInt(m_settings, M::SaveMoneySendSMSMode);
}
bool TDM_Model_Member::LoadCanCardOperateClientAffirm()
{
    return m_cache.CanCardOperateClientAffirm = P::ReadBool(m_settings, M::CanCardOperateClientAffirm);
}
int TDM_Model_Member::LoadExtraRecordDefaultCate()
{
    return m_cache.ExtraRecordDefaultCate = P::ReadInt(m_settings, M::ExtraRecordDefaultCate);
}
bool TDM_Model_Member::LoadMemberRepaymentPrintBill()
{
    return m_cache.MemberRepaymentPrintBill = P::ReadBool(m_settings, M::MemberRepaymentPrintBill);
}
bool TDM_Model_Member::LoadAutoDeductServiceCharge()
{
    return m_cache.AutoDeductServiceCharge = P::ReadBool(m_settings, M::AutoDeductServiceCharge);
}
bool TDM_Model_Member::LoadMemberCardAtTermCanUse()
{
    return m_cache.MemberCardAtTermCanUse = P::ReadBool(m_settings, M::MemberCardAtTermCanUse);
}
bool TDM_Model_Member::LoadCreateCardCanChangeMemberCode()
{
    return m_cache.CreateCardCanChangeMemberCode = P::ReadBool(m_settings, M::CreateCardCanChangeMemberCode);
}
int TDM_Model_Member::LoadSaleBillCheckCardPwdMode()
{
    return m_cache.SaleBillCheckCardPwdMode = P::ReadInt(m_settings, M::SaleBillCheckCardPwdMode);
}
bool TDM_Model_Member::LoadAvailableCardOnlyShowMoneyBalance()
{
    return m_cache.AvailableCardOnlyShowMoneyBalance = P::ReadBool(m_settings, M::AvailableCardOnlyShowMoneyBalance);
}

void TDM_Model_Member::SetBeforeMemberBirthRemindDays(int value)
{
    // Stored first, cached after, so a write that throws leaves the cache with the former value.
    // The other setters keep this order.
    P::WriteInt(m_settings, M::BeforeMemberBirthRemindDays, value);
    m_cache.BeforeMemberBirthRemindDays = value;
}
void TDM_Model_Member::SetNeedAdminPSWForModifyCardType(bool value)
{
    P::WriteBool(m_settings, M::NeedAdminPSWForModifyCardType, value);
    m_cache.NeedAdminPSWForModifyCardType = value;
}
void TDM_Model_Member::SetPCardTimeShowModeAfterSale(int value)
{
    P::WriteInt(m_settings, M::PCardTimeShowModeAfterSale, value);
    m_cache.PCardTimeShowModeAfterSale = value;
}
void TDM_Model_Member::SetPCardTimeShowModeForSaleSMS(int value)
{
    P::WriteInt(m_settings, M::PCardTimeShowModeForSaleSMS, value);
    m_cache.PCardTimeShowModeForSaleSMS = value;
}
void TDM_Model_Member::SetRemindMemberCreditBegin(double value)
{
    P::WriteReal(m_settings, M::RemindMemberCreditBegin, value);
    m_cache.RemindMemberCreditBegin = value;
}
void TDM_Model_Member::SetRemindMemberCreditEnd(double value)
{
    P::WriteReal(m_settings, M::RemindMemberCreditEnd, value);
    m_cache.RemindMemberCreditEnd = value;
}
void TDM_Model_Member::SetSaveMoneySendSMSMode(int value)
{
    P::WriteInt(m_settings, M::SaveMoneySendSMSMode, value);
    m_cache.SaveMoneySendSMSMode = value;
}
void TDM_Model_Member::SetCanCardOperateClientAffirm(bool value)
{
    P::WriteBool(m_settings, M::CanCardOperateClientAffirm, value);
    m_cache.CanCardOperateClientAffirm = value;
}
void TDM_Model_Member::SetExtraRecordDefaultCate(int value)
{
    P::WriteInt(m_settings, M::ExtraRecordDefaultCate, value);
    m_cache.ExtraRecordDefaultCate = value;
}
void TDM_Model_Member::SetMemberRepaymentPrintBill(bool value)
{
    P::WriteBool(m_settings, M::MemberRepaymentPrintBill, value);
    m_cache.MemberRepaymentPrintBill = value;
}
void TDM_Model_Member::SetAutoDeductServiceCharge(bool value)
{
    P::WriteBool(m_settings, M::AutoDeductServiceCharge, value);
    m_cache.AutoDeductServiceCharge = value;
}
void TDM_Model_Member::SetMemberCardAtTermCanUse(bool value)
{
    P::WriteBool(m_settings, M::MemberCardAtTermCanUse, value);
    m_cache.MemberCardAtTermCanUse = value;
}
void TDM_Model_Member::SetCreateCardCanChangeMemberCode(bool value)
{
    P::WriteBool(m_settings, M::CreateCardCanChangeMemberCode, value);
    m_cache.CreateCardCanChangeMemberCode = value;
}
void TDM_Model_Member::SetSaleBillCheckCardPwdMode(int value)
{
    P::WriteInt(m_settings, M::SaleBillCheckCardPwdMode, value);
    m_cache.SaleBillCheckCardPwdMode = value;
}
void TDM_Model_Member::SetAvailableCardOnlyShowMoneyBalance(bool value)
{
    P::WriteBool(m_settings, M::AvailableCardOnlyShowMoneyBalance, value);
    m_cache.AvailableCardOnlyShowMoneyBalance = value;
}

// ---- gifts ---------------------------------------------------------------------

bool TDM_Model_Member::IsGiftUsed(int giftId)
{
    // The exchange query is wrapped as a subquery so that the gift test can be added whatever
    // conditions it ends with. One row is enough for the answer, hence the limit.
    QSqlQuery q = m_db.query(QStringLiteral("select intID from (") + CentConvertGiftSQL()
                                 + QStringLiteral(") z where intGiftID = ? limit 1"),
                             {giftId});
    return q.next();
}

bool TDM_Model_Member::DeleteGift(int giftId)
{
    // The lookup, the test for exchanges and the write share one transaction, so the choice
    // between retiring and deleting rests on the same data the write changes.
    DbTransaction tx(m_db);
    // The condition is appended straight to GiftSQL, so that text has to end inside a where
    // clause. GetGiftInfo relies on this too.
    const int found =
        m_db.scalar(QStringLiteral("select count(*) from (") + GiftSQL() + QStringLiteral(" and intID = ?)"), {giftId}).toInt();
    if (found != 1) {
        tx.commit();
        return false;
    }
    // A gift that was ever exchanged stays for the exchange records.
    if (IsGiftUsed(giftId))
        m_db.exec(QStringLiteral("update Gift set intStatus=0 where intID=?"), {giftId});
    else
        m_db.exec(QStringLiteral("delete from Gift where intID=?"), {giftId});
    // True covers both outcomes: the row is gone, or it is kept with intStatus 0.
    tx.commit();
    return true;
}

void TDM_Model_Member::GetGiftInfo(int giftId, double &centPrice, double &stock)
{
    // When the gift is not found both outputs keep what the caller put in, so they need a starting
    // value. Null columns read as 0.
    QSqlQuery q = m_db.query(GiftSQL() + QStringLiteral(" and intID = ?"), {giftId});
    if (q.next()) {
        centPrice = q.value(QStringLiteral("decCentPrice")).toDouble();
        stock = q.value(QStringLiteral("decTotalAmount")).toDouble();
    }
}

void TDM_Model_Member::DecGiftAmount(int giftId, double amount)
{
    // Subtracting inside the statement works on the amount stored at that moment, null counting as
    // 0. A gift with status 0, as DeleteGift leaves it, is not touched.
    m_db.exec(QStringLiteral("update Gift set decTotalAmount=ifnull(decTotalAmount,0)-? where intStatus > 0 and intID=?"),
              {amount, giftId});
}

void TDM_Model_Member::GetGiftItems(QStringList &names, QStringList &ids)
{
    QSqlQuery q = m_db.query(GiftSQL() + QStringLiteral(" order by vhrName"));
    // The lists grow in step and are not cleared here, so names[i] belongs to ids[i] only if both
    // came in with the same length.
    while (q.next()) {
        names << q.value(QStringLiteral("vhrName")).toString();
        ids << q.value(QStringLiteral("intID")).toString();
    }
}

bool TDM_Model_Member::HasPurview327()
{
    // Without a rights object the answer is false, here and in UserHasPurview328.
    return m_rights && m_rights->Purview(327) > 0;
}

bool TDM_Model_Member::UserHasPurview328(int userId)
{
    return m_rights && m_rights->UserPurview(328, userId) != 0;
}

void TDM_Model_Member::LoadSaveMoneyBill(int billId, MemTable &dataset)
{
    // intPayMode comes from the bill's first payment line of type 2, by intID. A bill with no such
    // line still gives its row, with null there.
    QSqlQuery q = m_db.query(QStringLiteral("select a.*, (select p.intPayMode from Sale_BillPayDetails p where "
                                            "p.intBillID=a.intID and p.intType=2 order by p.intID limit 1) as intPayMode "
                                            "from SaveMoneyBill a where a.intID=?"),
                             {billId});
    dataset.emptyTable();
    dataset.fillFromQuery(q, false);
    dataset.first();
}

// ---- money totals ----------------------------------------------------------------

TDM_Model_Member::SaveMoneyTotals TDM_Model_Member::GetSaveMoneyTotals(const QString &cardNo, const QDate &begin,
                                                                       const QDate &end)
{
    QString where;
    QVariantList values;
    if (!cardNo.isEmpty()) {
        where += QStringLiteral(" and (vhrMemberCardNO=?)");
        values << cardNo;
    }
    where += dateCondition(QStringLiteral("a.dtmCreateTime"), begin, end, values);
    // The filter goes inside the subquery, where the alias a exists; the sums outside use the
    // Chinese aliases. ifnull turns the null that sum gives over no rows into 0. The results are
    // read by position below, so both orders have to change together.
    QSqlQuery q = m_db.query(QStringLiteral("select ifnull(sum(实收金额),0), ifnull(sum(银行卡),0), ifnull(sum(现金收入),0), "
                                            "ifnull(sum(免单),0), ifnull(sum(会员挂账),0), ifnull(sum(优惠券),0), "
                                            "ifnull(sum(赠送金额),0), ifnull(sum(赠送积分),0) from (")
                                 + QString(saveMoneyBase()).replace(QStringLiteral("[sLookUp]"), where) + QStringLiteral(")"),
                             values);
    SaveMoneyTotals t;
    if (q.next()) {
        t.paid = q.value(0).toDouble();
        t.bankCard = q.value(1).toDouble();
        t.cash = q.value(2).toDouble();
        t.free = q.value(3).toDouble();
        t.memberCredit = q.value(4).toDouble();
        t.coupon = q.value(5).toDouble();
        t.presentMoney = q.value(6).toDouble();
        t.presentPoints = q.value(7).toDouble();
    }
    return t;
}

double TDM_Model_Member::GetWithdrawalTotal(const QString &cardNo, const QDate &begin, const QDate &end)
{
    // Same build as GetSaveMoneyTotals: the card value is added before the date values because its
    // mark stands first. Here dtmTime takes the part of the creation column.
    QString where;
    QVariantList values;
    if (!cardNo.isEmpty()) {
        where += QStringLiteral(" and (vhrCardNO=?)");
        values << cardNo;
    }
    where += dateCondition(QStringLiteral("a.dtmTime"), begin, end, values);
    return m_db
        .scalar(QStringLiteral("select ifnull(sum(decMoney),0) as 取款金额 from (")
                    + QString(withdrawalBase()).replace(QStringLiteral("[sLookUp]"), where) + QStringLiteral(")"),
                values, 0)
        .toDouble();
}

double TDM_Model_Member::GetServiceChargeTotal(const QDate &begin, const QDate &end)
{
    // Goes by dtmBillDate alone, with no fallback to another column, so a record with null there
    // is not counted. The end day is included by binding the day after it.
    return m_db
        .scalar(QStringLiteral("select ifnull(sum(decMoney),0) as decMoney from Card_ServiceChargeRecord where "
                               "(dtmBillDate>=?) and (dtmBillDate<?)"),
                {dayText(begin), dayText(end.addDays(1))}, 0)
        .toDouble();
}

void TDM_Model_Member::GetCreditRepaymentTotals(const QDate &begin, const QDate &end, double &cash, double &bankCard,
                                                double &free)
{
    QVariantList values;
    const QString period = dateCondition(QStringLiteral("a.dtmCreateTime"), begin, end, values);
    // The left join gives one row per payment line, and each case passes on only its own mode: a
    // repayment of 100 in mode 1 and 50 in mode 6 adds 100 to cash and 50 to bankCard.
    QSqlQuery q = m_db.query(
        QStringLiteral("select ifnull(sum(case when b.intPayMode=1 then b.decPayMoney end),0) as 挂账还款_现金, "
                       "ifnull(sum(case when b.intPayMode=6 then b.decPayMoney end),0) as 挂账还款_银行卡, "
                       "ifnull(sum(case when b.intPayMode=8 then b.decPayMoney end),0) as 挂账还款_免单 "
                       "from Member_CreditAccountBackMoneyRecords a left join Sale_BillPayDetails b on "
                       "b.intBillID=a.intID and b.intType=3 where a.intID>0")
            + period,
        values);
    // Set before the read, so the outputs do not keep the caller's old amounts when no row comes
    // back.
    cash = bankCard = free = 0;
    if (q.next()) {
        cash = q.value(0).toDouble();
        bankCard = q.value(1).toDouble();
        free = q.value(2).toDouble();
    }
}

TDM_Model_Member::Filter TDM_Model_Member::filterOf(const QString &args) const
{
    Filter f;
    f.cardNo = TStrTools::GetValue(args, QStringLiteral("CardNO"));
    f.begin = dateOf(TStrTools::GetValue(args, QStringLiteral("BeginDate")));
    f.end = dateOf(TStrTools::GetValue(args, QStringLiteral("EndDate")));
    // A missing or unreadable day leaves that side of the range open.
    if (!f.begin.isValid())
        f.begin = QDate(100, 1, 1);
    if (!f.end.isValid())
        f.end = QDate(9999, 12, 31);
    // Text that is not a number gives 0, which listWhere takes as any creator; a negative number
    // has the same effect there.
    bool ok = false;
    f.empId = TStrTools::GetValue(args, QStringLiteral("EmpId")).trimmed().toInt(&ok);
    if (!ok)
        f.empId = 0;
    return f;
}

// Each row becomes one text of name=value items, for example intID=7 and decMoney=50, joined by
// WriteDelimited. The names are the query's column names or aliases, so renaming an alias changes
// what the receiver has to look up. A null gives the name with nothing after the equals sign, the
// same as an empty text.
QStringList TDM_Model_Member::rowTexts(const QString &sql, const QVariantList &values)
{
    QStringList rows;
    QSqlQuery q = m_db.query(sql, values);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList items;
        for (int i = 0; i < r.count(); ++i)
            items << r.fieldName(i) + QLatin1Char('=') + (r.isNull(i) ? QString() : r.value(i).toString());
        rows << TStrTools::WriteDelimited(items);
    }
    return rows;
}

namespace {

// The filter of the summaries and lists, with its values in order.
QString listWhere(const QString &cardColumn, const QString &createdColumn, const QString &cardNo, const QDate &begin,
                  const QDate &end, int empId, QVariantList &values)
{
    // Card, dates, creator: the order of the marks in the text is the order in which values is
    // filled, and the two have to be changed together.
    QString where;
    if (!cardNo.isEmpty()) {
        where += QStringLiteral(" and (%1=?)").arg(cardColumn);
        values << cardNo;
    }
    where += dateCondition(createdColumn, begin, end, values);
    if (empId > 0) {
        where += QStringLiteral(" and intCreateManID = ?");
        values << empId;
    }
    return where;
}

} // namespace

// A period's records in key order, sorted once read through the date
// indexes: ordered by the bare key, SQLite would walk every record in key
// order instead.
const QString kByKeyAfterward = QStringLiteral("order by +intID");

QStringList TDM_Model_Member::listRows(const QString &args, bool deposits, const QString &select, const QString &tail)
{
    const Filter f = filterOf(args);
    QVariantList values;
    // The two tables name their card number and creation stamp differently, so the columns are
    // picked by the same flag as the base query.
    const QString where = deposits ? listWhere(QStringLiteral("vhrMemberCardNO"), QStringLiteral("a.dtmCreateTime"), f.cardNo,
                                               f.begin, f.end, f.empId, values)
                                   : listWhere(QStringLiteral("vhrCardNO"), QStringLiteral("a.dtmTime"), f.cardNo, f.begin,
                                               f.end, f.empId, values);
    const QString base = deposits ? saveMoneyBase() : withdrawalBase();
    // values holds only what the filter bound, so select and tail must not carry marks of their
    // own.
    return rowTexts(select + QStringLiteral(" from (") + QString(base).replace(QStringLiteral("[sLookUp]"), where)
                        + QStringLiteral(") ") + tail,
                    values);
}

QStringList TDM_Model_Member::GetSaveMoneyDaySummary(const QString &args)
{
    // Groups by the day of creation, whichever date the filter matched on; date() cuts the time
    // off the stamp.
    return listRows(args, true,
                    QStringLiteral("select date(dtmCreateTime) as 日期, sum(现金收入) as 现金收入, sum(优惠券) as 优惠券, "
                                   "sum(银行卡) as 银行卡, sum(会员挂账) as 会员挂账, sum(免单) as 免单, sum(充值金额) as 充值金额, "
                                   "sum(实收金额) as 实收金额, sum(赠送金额) as 赠送金额, sum(赠送积分) as 赠送积分"),
                    QStringLiteral("group by date(dtmCreateTime) order by 日期"));
}

QStringList TDM_Model_Member::GetSaveMoneyBillList(const QString &args)
{
    // The columns are named one by one because these names become the keys in the returned texts.
    // Those after dtmCreateTime are the aliases of saveMoneyBase.
    return listRows(args, true,
                    QStringLiteral("select intID, uGUID, vhrCode, intMemberCardID, vhrMemberCardNO, vhrMemberCardType, "
                                   "vhrMemberName, intSaleType, decFUNDMoney, decAccountMoney, intTime, decFundSurplus, "
                                   "decAccountSurplus, intTimeSurplus, intCreateManID, vhrCreateMan, dtmCreateTime, 现金收入, "
                                   "优惠券, 银行卡, 会员挂账, 免单, 充值金额, 实收金额"),
                    kByKeyAfterward);
}

QStringList TDM_Model_Member::GetWithdrawalDaySummary(const QString &args)
{
    // A day without withdrawals gives no row rather than one with 0.
    return listRows(args, false, QStringLiteral("select date(dtmTime) as 日期, sum(decMoney) as 取款金额"),
                    QStringLiteral("group by date(dtmTime) order by 日期"));
}

QStringList TDM_Model_Member::GetWithdrawalList(const QString &args)
{
    return listRows(args, false,
                    QStringLiteral("select intID, vhrBillCode, decMoney, dtmTime, uGUID, vhrCardNO, vhrCardType, "
                                   "vhrMemberName, intSaleType, decFundSurplus, decAccountSurplus, intTimeSurplus, "
                                   "intCreateManID, vhrCreateMan"),
                    kByKeyAfterward);
}

} // namespace quellix
