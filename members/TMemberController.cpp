/*
 * Gives callers one entry point for member work and passes most calls straight on: settings, gifts
 * and money totals to the model, reminders, phones, card types and withdrawals to the member
 * module, points changes to the booking interface. Its own logic sits in the birthday lookup text,
 * the choice between adding and deducting points, and the notice after a deposit. That notice
 * loads the deposit bill into a table that the constructor sets up and each call reuses, builds
 * the text from it, then sends it through the message service. Day, shop, messaging and
 * recalculation services come in as pointers and are checked once, at construction.
 */
#include "TMemberController.h"

#include "BookingOutcome.h"

#include "IMemberCardBooking.h"
#include "TDM_Member.h"
#include "TDM_Model_Member.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/MoneyText.h"
#include "core/tools/TDateTime.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TRemoteSvrException.h"

#include <cmath>

namespace quellix {

namespace {

} // namespace

// The model cannot be copied, so the controller works on the caller's object, which must outlive
// it. The service pointers are tested here because later methods use them without a null check.
TMemberController::TMemberController(TDM_Member &member, TDM_Model_Member &model, IMemberCardBooking &booking,
                                     Services services)
    : m_member(member), m_model(model), m_booking(booking), m_services(services)
{
    // A forgotten wire fails the start, not a deposit's notice.
    if (!m_services.day || !m_services.shop || !m_services.messages || !m_services.recalc)
        throw Exception(QStringLiteral("会员服务缺少所需的模块"));
    // The columns must be set before the table is opened. This happens once; afterwards
    // SendSaveMoneyNotice hands the same open table to the model for each bill.
    m_notice.setFields(NoticeFields());
    m_notice.open();
}

// The columns of the deposit notice table. SendSaveMoneyNotice reads its values by these exact
// names, so a renamed column has to change in both places, including the unusual capitals in
// decFUNDMoney.
QList<MemField> TMemberController::NoticeFields()
{
    auto f = [](const char *name, FieldType type) {
        MemField field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        return field;
    };
    // Despite its prefix, intTimeSurplus is a Float column; the notice reads it as a double and
    // cuts it to a whole number afterwards.
    return {f("intID", FieldType::Integer),          f("vhrCode", FieldType::WideString),
            f("intMemberCardID", FieldType::Integer), f("vhrMemberCardNO", FieldType::WideString),
            f("vhrMemberCardType", FieldType::WideString), f("vhrMemberName", FieldType::WideString),
            f("decFUNDMoney", FieldType::Float),     f("decAccountMoney", FieldType::Float),
            f("intTime", FieldType::Integer),        f("decAccountSurplus", FieldType::Float),
            f("intTimeSurplus", FieldType::Float),   f("vhrCreateMan", FieldType::WideString),
            f("dtmCreateTime", FieldType::DateTime), f("intPayMode", FieldType::Integer),
            f("vhrPayMode", FieldType::WideString),  f("intSaleType", FieldType::Integer)};
}

// ---- settings ------------------------------------------------------------------

bool TMemberController::GetNeedAdminPSWForModifyCardType() const { return m_model.Cached().NeedAdminPSWForModifyCardType; }
// The setting pairs all work alike: the getter reads the model's cache, the setter goes through
// the model. The controller keeps no copy, so there is no second value to hold in step.
void TMemberController::SetNeedAdminPSWForModifyCardType(bool value) { m_model.SetNeedAdminPSWForModifyCardType(value); }
// The three modes of the settings form are kept as chosen: "全部显示" (2)
// shows every remaining count.
int TMemberController::GetPCardTimeShowModeAfterSale() const { return m_model.Cached().PCardTimeShowModeAfterSale; }
void TMemberController::SetPCardTimeShowModeAfterSale(int value) { m_model.SetPCardTimeShowModeAfterSale(value); }
int TMemberController::GetPCardTimeShowModeForSaleSMS() const { return m_model.Cached().PCardTimeShowModeForSaleSMS; }
void TMemberController::SetPCardTimeShowModeForSaleSMS(int value) { m_model.SetPCardTimeShowModeForSaleSMS(value); }
double TMemberController::GetRemindMemberCreditBegin() const { return m_model.Cached().RemindMemberCreditBegin; }
void TMemberController::SetRemindMemberCreditBegin(double value) { m_model.SetRemindMemberCreditBegin(value); }
double TMemberController::GetRemindMemberCreditEnd() const { return m_model.Cached().RemindMemberCreditEnd; }
void TMemberController::SetRemindMemberCreditEnd(double value) { m_model.SetRemindMemberCreditEnd(value); }
// Also moves the date that GetBirthRemindDate returns, so a change here shifts the birthday
// reminder as well.
int TMemberController::GetBeforeMemberBirthRemindDays() const { return m_model.Cached().BeforeMemberBirthRemindDays; }
void TMemberController::SetBeforeMemberBirthRemindDays(int value) { m_model.SetBeforeMemberBirthRemindDays(value); }
// SendSaveMoneyNotice does not look at this mode. Whether an SMS goes out is decided by the noSMS
// argument its caller passes.
int TMemberController::GetSaveMoneySendSMSMode() const { return m_model.Cached().SaveMoneySendSMSMode; }
void TMemberController::SetSaveMoneySendSMSMode(int value) { m_model.SetSaveMoneySendSMSMode(value); }
// Starts as true in the model's Cache, as do MemberCardAtTermCanUse and
// CreateCardCanChangeMemberCode; the other flags there start as false.
bool TMemberController::GetCanCardOperateClientAffirm() const { return m_model.Cached().CanCardOperateClientAffirm; }
void TMemberController::SetCanCardOperateClientAffirm(bool value) { m_model.SetCanCardOperateClientAffirm(value); }
int TMemberController::GetExtraRecordDefaultCate() const { return m_model.Cached().ExtraRecordDefaultCate; }
void TMemberController::SetExtraRecordDefaultCate(int value) { m_model.SetExtraRecordDefaultCate(value); }
bool TMemberController::GetMemberRepaymentPrintBill() const { return m_model.Cached().MemberRepaymentPrintBill; }
void TMemberController::SetMemberRepaymentPrintBill(bool value) { m_model.SetMemberRepaymentPrintBill(value); }
bool TMemberController::GetAutoDeductServiceCharge() const { return m_model.Cached().AutoDeductServiceCharge; }
void TMemberController::SetAutoDeductServiceCharge(bool value) { m_model.SetAutoDeductServiceCharge(value); }
bool TMemberController::GetMemberCardAtTermCanUse() const { return m_model.Cached().MemberCardAtTermCanUse; }
void TMemberController::SetMemberCardAtTermCanUse(bool value) { m_model.SetMemberCardAtTermCanUse(value); }
bool TMemberController::GetCreateCardCanChangeMemberCode() const { return m_model.Cached().CreateCardCanChangeMemberCode; }
void TMemberController::SetCreateCardCanChangeMemberCode(bool value) { m_model.SetCreateCardCanChangeMemberCode(value); }
int TMemberController::GetSaleBillCheckCardPwdMode() const { return m_model.Cached().SaleBillCheckCardPwdMode; }
void TMemberController::SetSaleBillCheckCardPwdMode(int value) { m_model.SetSaleBillCheckCardPwdMode(value); }
bool TMemberController::GetAvailableCardOnlyShowMoneyBalance() const { return m_model.Cached().AvailableCardOnlyShowMoneyBalance; }
void TMemberController::SetAvailableCardOnlyShowMoneyBalance(bool value) { m_model.SetAvailableCardOnlyShowMoneyBalance(value); }

// ---- forwards --------------------------------------------------------------------

int TMemberController::GetTodayRemindCount()
{
    // Counts for the business date of the day service, whereas GetBirthRemindDate starts from that
    // service's Now.
    return m_member.GetMemberRemindCount(m_services.day->BusinessDate());
}
void TMemberController::LoadMemberRemind(int memberId, MemTable &dataset, const QDate &date)
{
    m_member.LoadMemberRemind(memberId, dataset, date);
}
int TMemberController::SaveMemberRemind(MemTable &dataset) { return m_member.SaveMemberRemind(dataset); }
int TMemberController::DeleteMemberRemind(int remindId) { return m_member.DeleteMemberRemind(remindId); }

// Adds the cached number of days to the present moment and keeps the time of day: with 3 days set,
// 10 May 14:20 gives 13 May 14:20. With 0 days the result is simply now.
QDateTime TMemberController::GetBirthRemindDate() const
{
    return m_services.day->Now().addDays(m_model.Cached().BeforeMemberBirthRemindDays);
}

// Builds the parameter text that selects members by birthday, with both ends written as full dates
// including the year, such as Birthday1 = 2024-03-01 and Birthday2 = 2024-03-07. The names and the
// ByBirthday value are a contract with the member lookup that reads them. An invalid QDate turns
// into an empty value.
QString TMemberController::MakeBirthdayLookUp(const QDate &from, const QDate &to)
{
    QString params;
    Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("LookUpType"), QStringLiteral("ByBirthday"));
    Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Birthday1"), from.toString(QStringLiteral("yyyy-MM-dd")));
    Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Birthday2"), to.toString(QStringLiteral("yyyy-MM-dd")));
    return params;
}

int TMemberController::GetBirthdayMemberCount(const QDate &from, const QDate &to)
{
    return m_member.GetMemberTotalRecordsByLookUp(MakeBirthdayLookUp(from, to));
}
void TMemberController::GetBirthdayMobilePhones(QStringList &list, const QDate &date)
{
    m_member.GetBirthdayMobilePhones(list, date);
}
QString TMemberController::GetMemberMobilePhone(int memberId) { return m_member.GetMemberMobilePhone(memberId); }
QString TMemberController::GetCardMobilePhone(int cardId) { return m_member.GetCardMobilePhone(cardId); }
bool TMemberController::CheckMemberSameCode(int memberId, const QString &code)
{
    return m_member.CheckMemberSameCode(memberId, code);
}
bool TMemberController::CheckMemberSameName(int memberId, const QString &name)
{
    return m_member.CheckMemberSameName(memberId, name);
}
// The bounds come from the caller. The cached RemindMemberCreditBegin and RemindMemberCreditEnd
// are not applied here, so a reminder based on them has to pass them in. GetCreditMembers takes
// the same pair, and a page matches this count only if both calls get equal bounds.
int TMemberController::GetCreditMemberCount(double lower, double upper)
{
    return m_member.GetCreditMemberCount(lower, upper);
}
void TMemberController::GetCreditMembers(int firstRow, int pageSize, MemTable &dataset, double lower, double upper)
{
    m_member.GetCreditMembers(firstRow, pageSize, dataset, lower, upper);
}
void TMemberController::GetCardTypeItems(int stopFilter, int saleType, QStringList &ids, QStringList &names)
{
    m_member.GetCardTypeItems(stopFilter, saleType, ids, names);
}
void TMemberController::GetCardTypeInfoSet(MemTable &dataset) { m_member.GetCardTypeInfoSet(dataset); }
QStringList TMemberController::ResolveOpenDeposits() { return m_member.ResolveOpenDeposits(); }
QStringList TMemberController::ResolveOpenWithdrawals() { return m_member.ResolveOpenWithdrawals(); }
// The argument order changes on the way: here the cause comes before the amount, while the member
// module takes the amount, an empty text and then the cause. Check the positions when either
// signature changes.
int TMemberController::AccountWithdrawal(int cardId, const QString &billCode, QString &cause, double amount,
                                         const QString &bookingKey)
{
    return m_member.AccountWithdrawal(cardId, billCode, amount, QString(), cause, bookingKey);
}
void TMemberController::InitializeShopCent() { m_member.InitializeShopCent(); }
void TMemberController::InitializeCardCent(int cardId) { m_member.InitializeCardCent(cardId); }

bool TMemberController::IsGiftUsed(int giftId) { return m_model.IsGiftUsed(giftId); }
bool TMemberController::DeleteGift(int giftId) { return m_model.DeleteGift(giftId); }
void TMemberController::GetGiftInfo(int giftId, double &centPrice, double &stock)
{
    m_model.GetGiftInfo(giftId, centPrice, stock);
}
void TMemberController::DecGiftAmount(int giftId, double amount) { m_model.DecGiftAmount(giftId, amount); }
void TMemberController::GetGiftItems(QStringList &names, QStringList &ids) { m_model.GetGiftItems(names, ids); }
// Returns fixed query text and runs nothing. This query keeps only gifts with intStatus above 0;
// the one for CentConvertGift filters on intID alone.
void TMemberController::GetGiftSQL(QString &sql) const { sql = TDM_Model_Member::GiftSQL(); }
void TMemberController::GetCentConvertGiftSQL(QString &sql) const { sql = TDM_Model_Member::CentConvertGiftSQL(); }
void TMemberController::LoadSaveMoneyBill(int billId, MemTable &dataset) { m_model.LoadSaveMoneyBill(billId, dataset); }
bool TMemberController::HasPurview327() { return m_model.HasPurview327(); }
bool TMemberController::UserHasPurview328(int userId) { return m_model.UserHasPurview328(userId); }

TMemberController::MoneyTotals TMemberController::GetMemberMoneyTotals(const QString &cardNo, const QDate &begin,
                                                                       const QDate &end)
{
    // The deposit figures are copied one by one into the controller's own type, so a new field in
    // the model's SaveMoneyTotals reaches callers only when a line is added here.
    const TDM_Model_Member::SaveMoneyTotals s = m_model.GetSaveMoneyTotals(cardNo, begin, end);
    MoneyTotals t;
    t.paid = s.paid;
    t.bankCard = s.bankCard;
    t.cash = s.cash;
    t.free = s.free;
    t.memberCredit = s.memberCredit;
    t.coupon = s.coupon;
    t.presentMoney = s.presentMoney;
    t.presentPoints = s.presentPoints;
    t.withdrawals = m_model.GetWithdrawalTotal(cardNo, begin, end);
    // This query takes only the dates, so the service charges cover the whole period whichever
    // cardNo was given, unlike the deposit and withdrawal figures.
    t.serviceCharges = m_model.GetServiceChargeTotal(begin, end);
    return t;
}

void TMemberController::GetCreditRepaymentTotals(const QDate &begin, const QDate &end, double &cash, double &bankCard,
                                                 double &free)
{
    m_model.GetCreditRepaymentTotals(begin, end, cash, bankCard, free);
}
QStringList TMemberController::GetSaveMoneyDaySummary(const QString &args) { return m_model.GetSaveMoneyDaySummary(args); }
QStringList TMemberController::GetSaveMoneyBillList(const QString &args) { return m_model.GetSaveMoneyBillList(args); }
QStringList TMemberController::GetWithdrawalDaySummary(const QString &args) { return m_model.GetWithdrawalDaySummary(args); }
QStringList TMemberController::GetWithdrawalList(const QString &args) { return m_model.GetWithdrawalList(args); }

// Looks only at the second character of the property text: "12" is shared, "21" is not. The size
// test must come first, because at(1) is not valid on a shorter text; an empty or one-character
// property counts as not shared.
bool TMemberController::IsCardShared(const QString &cardProperty)
{
    return cardProperty.size() >= 2 && cardProperty.at(1) == QLatin1Char('2');
}

// ---- points ----------------------------------------------------------------------

int TMemberController::CentOperate(int kind, int cardId, const QString &, const QString &, const QString &,
                                   double amount, double, const QString &bookingKey)
{
    // The name found for the kind is what gets booked with the points. The three unnamed texts and
    // the unnamed number in the signature are ignored.
    const QString kindName = MoneyText::GetCentChangeKindName(kind);
    // An unknown kind stops here, before either booking call, so no points are changed.
    if (kindName.isEmpty())
        throw Exception(QString::fromUtf8("积分操作方式未定义"));
    // Points are added only when the kind is not a deducting one and the amount is not negative;
    // zero counts as an addition. The result of the booking call is returned unchanged.
    if (MoneyText::GetCentChangeSign(kind) != -1 && amount >= 0)
        return m_booking.AddCentDetail(cardId, kindName, amount, QString(), bookingKey);
    // The deduction takes a positive size, hence fabs. A deducting kind takes off 50 for both 50
    // and -50, and an adding kind with -30 arrives here and takes off 30. Note that amount and
    // kind name stand in the opposite order to AddCentDetail.
    return m_booking.DescCentDetail(cardId, std::fabs(amount), kindName, QString(), bookingKey);
}

bool TMemberController::OutcomeUnknown(const std::exception &e)
{
    return BookingOutcomeUnknown(e);
}

// ---- the deposit notice ------------------------------------------------------------

QString TMemberController::SaveMoneyNoticeText(double accountMoney, const QDateTime &createTime, double moneyBalance,
                                               int timesLeft) const
{
    // The date pattern uses Delphi's letters, in which N means minutes because M is taken by the
    // month.
    QString content = Format(QString::fromUtf8("尊敬的客户,本次成功充值%0:n元, "), {accountMoney})
                      + FormatDateTime(QString::fromUtf8("本次充值时间是:YY-M-D H:N,"), createTime);
    // At most one balance is mentioned and money goes first: a card with 200 left and 5 times left
    // reports only the 200. When neither is above zero, the text ends after the deposit time.
    if (moneyBalance > 0)
        content += Format(QString::fromUtf8("截止本次充值时间,你的余额为%0:n元."), {moneyBalance});
    else if (timesLeft > 0)
        content += Format(QString::fromUtf8("截止本次充值时间,你的剩余次数为%0:d次."), {timesLeft});
    return content;
}

// Sends the notice for one deposit bill by SMS, by WeiXin or by both. The result speaks for the
// SMS alone: it is false when no bill, card or mobile number is found, when noSMS is set, and when
// the send fails. The early returns leave message untouched, so a false result need not come with
// a reason.
bool TMemberController::SendSaveMoneyNotice(int billId, bool interactive, bool noSMS, QString &message)
{
    const auto runParam = [this](const char *name, const char *defaultValue) {
        return m_services.day->RunParam(QString::fromLatin1(name), QString::fromLatin1(defaultValue));
    };
    const bool weixin = ProfileSettings::ParseBoolText(runParam("AfterFundCardSendWeiXin", "false"), false);
    const QString remark = runParam("WeiXinMsgRemark", "");

    // Replaces the row of the previous notice. The values are all taken from the table before
    // anything is sent, so nothing after the first send depends on its contents.
    m_model.LoadSaveMoneyBill(billId, m_notice);
    if (m_notice.isEmpty())
        return false;
    const int cardId = m_notice.value(QStringLiteral("intMemberCardID")).toInt();
    const double accountMoney = m_notice.value(QStringLiteral("decAccountMoney")).toDouble();
    const double moneyBalance = m_notice.value(QStringLiteral("decAccountSurplus")).toDouble();
    // Cuts off any fraction, so 7.9 times left is reported as 7.
    const int timesLeft = int(m_notice.value(QStringLiteral("intTimeSurplus")).toDouble());
    const QDateTime createTime = m_notice.value(QStringLiteral("dtmCreateTime")).toDateTime();
    if (cardId <= 0)
        return false;
    const QString mobile = GetCardMobilePhone(cardId).trimmed();
    // This return comes before both channels, so a card without a mobile number gets no WeiXin
    // message either.
    if (mobile.isEmpty())
        return false;

    QString content = SaveMoneyNoticeText(accountMoney, createTime, moneyBalance, timesLeft);
    const QString shopName = m_services.shop->ShopName();
    QString weixinArgs;
    // The WeiXin values are collected as separate parameters and do not use the SMS sentence, so a
    // change to one wording leaves the other as it was.
    if (weixin) {
        auto set = [&weixinArgs](const char *name, const QString &value) {
            Tvx_StrTools::SetParamValue(weixinArgs, QString::fromLatin1(name), value);
        };
        set("Time", createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        set("MemberCardID", QString::number(cardId));
        set("CardNo", m_notice.value(QStringLiteral("vhrMemberCardNO")).toString());
        set("SaleType", QString::number(m_notice.value(QStringLiteral("intSaleType")).toInt()));
        set("MemberName", m_notice.value(QStringLiteral("vhrMemberName")).toString());
        set("ShopName", shopName);
        set("FundMoney", QString::number(m_notice.value(QStringLiteral("decFUNDMoney")).toDouble()));
        set("AccountMoney", QString::number(accountMoney));
        set("AccountTime", QString::number(m_notice.value(QStringLiteral("intTime")).toInt()));
        set("MoneyBalance", QString::number(moneyBalance));
        set("TimeBalance", QString::number(timesLeft));
    }
    // Adds the shop name only if the text lacks it, so wording that already names the shop does
    // not repeat it. An empty name counts as contained and adds nothing.
    if (!content.contains(shopName))
        content += QLatin1Char(' ') + shopName;

    bool sent = false;
    if (!noSMS) {
        // Starts at zero so that a send which reports no charge adds nothing to the card's count.
        // The charge is rounded to a whole number, 1.5 becoming 2, and is recorded whatever the
        // send returned.
        double charged = 0;
        sent = m_services.messages->SendSMS({mobile}, content, interactive, message, charged);
        m_services.messages->AddNotifySMSCount(cardId, int(std::lround(charged)));
    }
    // Does not depend on the SMS: the message is posted even if that send failed or noSMS was set.
    if (weixin) {
        Tvx_StrTools::SetParamValue(weixinArgs, QStringLiteral("Remark"), remark);
        m_services.messages->PostWeixinMessage(2, 0, weixinArgs);
    }
    return noSMS ? false : sent;
}

void TMemberController::OnSaveMoneyBackCalc(const QDate &date)
{
    m_services.recalc->QueueBackCalc(2, date);
}

// A withdrawal queues two recalculations for the same date, 4 and then 6, where a deposit queues
// only 2.
void TMemberController::OnWithdrawalBackCalc(const QDate &date)
{
    m_services.recalc->QueueBackCalc(4, date);
    m_services.recalc->QueueBackCalc(6, date);
}

} // namespace quellix
