/*
 * Walks the cashier's bill through its decisions: binding a card, settling, voiding, deleting and
 * choosing package items. The bill holds the state, the sale module answers about stored bills,
 * the settings decide which checks apply, and the prompts object asks or tells the cashier.
 * LoadCard fills the bill's card row first; password, expiry and notice steps then read that row
 * or the card taken from it. For settling, MaySettle looks at the bill before the payment is
 * judged, CheckSavedBill compares header, lines and payment, and Settle hands over to the bill.
 * Refusals come back as a text, a false or an enum value, while some card rules raise an
 * Exception.
 */
#include "sale/SaleBillFlow.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/UPublicKW.h"
#include "sale/CashierQRCode.h"
#include "sale/ICashierMembers.h"
#include "sale/ICashierRemote.h"
#include "sale/ICashierSystem.h"
#include "sale/ISaleBillPrompts.h"
#include "sale/SaleBill.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettings.h"
#include "sale/SaleSettleTexts.h"
#include "sale/TDM_Sale.h"

#include <cmath>

namespace quellix {

namespace {

// Member settings the cashier's checks read.
constexpr int kEnrollNeedsCardPwd = 603;
// Zero makes CheckCardTerm raise on an expired card; any other value turns that into a notice and
// lets the card through.
constexpr int kExpiredCardCanUse = 622;
// With the value 2 the password is asked already when the card is bound, see LoadCard; other
// values skip that early question.
constexpr int kCheckCardPwdMode = 624;
constexpr int kVerifyMemberCredit = 606;
// Zero switches the card password off altogether, because CardPasswordNeeded then answers false
// for every card.
constexpr int kAccountNeedsCardPwd = 611;
// The system switch that allows voiding only today's bills.
constexpr int kOnlyBackOutTodayBill = 926;
// The system switch that reads full-width card numbers as half-width ones.
constexpr int kHalfWidthCardNo = 914;

} // namespace

// A SaleBill cannot be copied, so the flow works on the caller's own bill, which has to outlive
// it.
SaleBillFlow::SaleBillFlow(SaleBill &bill, TDM_Sale &sale, ICashierSystem &system, ICashierMembers &members,
                           ICashierRemote &remote, ISaleBillPrompts &prompts)
    : m_bill(bill), m_sale(sale), m_system(system), m_members(members), m_remote(remote), m_prompts(prompts)
{
}

// One wording for settling, voiding, deleting and opening. Callers put their own refusal in front
// of it or a question behind it, so it has to read well in both places.
QString SaleBillFlow::MergedText(const QString &parentCode)
{
    return settletext::mergedInto(parentCode);
}

// True means the bill was merged, whatever the cashier answers. openBill tells the rest: it stays
// 0 when she declines to go to the parent, otherwise it is what the search by the parent's code
// gave.
bool SaleBillFlow::MergedElsewhere(int billId, int &openBill)
{
    openBill = 0;
    QString parent;
    if (m_sale.GetParentBill(billId, parent) < 1)
        return false;
    if (m_prompts.Confirm(MergedText(parent) + QStringLiteral(",是否转到该单据?")))
        openBill = m_sale.FindBillByCode(parent);
    return true;
}

// ---- the member card ---------------------------------------------------------------------

bool SaleBillFlow::lookUpChildCards(const QString &cardNo, bool &cancelled, bool &plain, QString &number)
{
    // Asks the remote side for the card, and for its child cards where the run flags allow. True
    // means the bill's card row is filled. False has three meanings: cancelled is set when the
    // cashier closed the choice, plain is set when another card was chosen and still has to be
    // loaded by number, and with neither set no card was found.
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardNo"), cardNo);
    const auto flag = [this](const QString &name, bool defaultValue) {
        return m_system.RunFlag(name, defaultValue) ? QStringLiteral("1") : QStringLiteral("0");
    };
    Tvx_StrTools::SetParamValue(params, QStringLiteral("MasterCardResultChildCardSet"),
                                flag(QStringLiteral("SwingMCardCanSelectChildCard"), false));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ChildCardSetContainMasterCard"),
                                flag(QStringLiteral("SwingMCardSelectChildCardHasMC"), true));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CanFindCardNoByMobile"),
                                flag(QStringLiteral("CanFindCardNoByMobile"), false));
    const QDomDocument doc = m_remote.RemoteCall(QStringLiteral("card_getmembercardbycardno"), params);
    const QDomElement root = doc.documentElement();
    const QDomElement children = root.firstChildElement(QStringLiteral("ChildCardSet"));
    const QDomElement rows = root.firstChildElement(QStringLiteral("Rows"));
    if (!children.isNull()) {
        const std::optional<QString> chosen = m_prompts.ChooseChildCard(children);
        if (!chosen) {
            cancelled = true;
            return false;
        }
        // LoadCard passes the same string as cardNo and number, so cardNo must not be read after
        // number is assigned. Choosing the swiped card itself falls through to the rows already in
        // this answer, which saves a second look-up.
        if (*chosen != cardNo) {
            plain = true;
            number = *chosen;
            return false;
        }
    }
    if (rows.isNull())
        return false;
    const QDomElement set = rows.firstChildElement(QStringLiteral("RecordSet"));
    if (set.isNull())
        return false;
    // The fields are defined and the table opened before the XML is loaded into it. This happens
    // only once a record set is present, so an answer without one leaves the previous row as it
    // was.
    MemTable &row = m_bill.CardRow();
    SaleBill::DefineCardFields(row);
    row.open();
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, row, {}, QString(), true);
    row.first();
    return true;
}

SaleBillFlow::CardLoaded SaleBillFlow::LoadCard(const QString &cardNo, const CardLookUp &how)
{
    // The result starts as not loaded, and loaded is set only at the very end. Each early return
    // therefore reports failure, with cancelled telling a closed choice apart from a card that was
    // not found or not usable.
    CardLoaded result;
    // A fresh swipe must not profit from a password entered for an earlier one, so the stamp is
    // dropped first. A reload of the card keeps it, and the cashier is not asked twice.
    if (how.password && !how.reload)
        m_sale.ClearCardPwdCheck();
    QString number = cardNo.trimmed();
    if (m_system.SystemFlag(kHalfWidthCardNo))
        number = UPublicKW::FullWidthToHalfWidth(number);
    MemTable &row = m_bill.CardRow();
    // An empty number closes the card row, so HasCardRow turns false and no figures of an earlier
    // card are left to be read from it.
    if (number.isEmpty()) {
        row.close();
        return result;
    }
    bool plain = !how.childCards;
    bool loaded = false;
    // The look-up may set plain itself, so the plain branch below serves two cases: child cards
    // were not wanted, or a different child card was picked and number now holds it.
    if (!plain)
        loaded = lookUpChildCards(number, result.cancelled, plain, number);
    if (result.cancelled)
        return result;
    if (plain) {
        // Both the caller and the run flag must allow a mobile number. The marker in front of the
        // number tells the member service so; without it the text goes over as typed.
        const bool byMobile = how.allowMobile && m_system.RunFlag(QStringLiteral("CanFindCardNoByMobile"), false);
        m_members.LoadCardByCardNO(byMobile ? QStringLiteral("#(CanFBMP)#") + number : number, row);
        loaded = m_bill.HasCardRow();
    }
    if (!loaded)
        return result;
    row.first();
    // Any status but 0 refuses the card. The row is closed before the message, and as
    // TakeCardFromRow has not run yet, the bill's bound card is still the one from before.
    if (row.asInteger(QStringLiteral("Status")) != 0) {
        const QString reason = row.asString(QStringLiteral("StatusReason"));
        row.close();
        m_prompts.Inform(QStringLiteral("该会员已经：") + reason);
        return result;
    }
    // Must come before the password question, which takes the member and card ids from the bound
    // card and not from the row.
    m_bill.TakeCardFromRow();
    if (how.password && !how.reload && m_members.MemberSetting(kCheckCardPwdMode) == 2) {
        bool checked = false;
        try {
            checked = CheckCardPassword(true, m_bill.Card().cardId, how.boundByFingerprint);
        } catch (const Exception &e) {
            // The entry that locked the card is refused as every later
            // entry is; the binding goes on, and settling asks again.
            m_prompts.Refuse(e.message());
        }
        // A failed password does not undo the binding. No stamp is set, so CardPasswordNeeded
        // still answers true when the password is asked for again.
        if (!checked)
            m_prompts.Inform(QStringLiteral("会员卡密码验证失败，结算时将会再次要求验证密码"));
    }
    // The header is written only for a bill the caller calls pending and that has a row;
    // wroteHeader lets the caller know that the header changed.
    if (how.pending && m_bill.HasRow()) {
        m_bill.WriteCardToHeader(how.bindSource);
        result.wroteHeader = true;
        // What she owes, as the header has just read it (the card's row
        // carries the card's own money under that name).
        const QVariant credit = m_bill.Value(QStringLiteral("decBalanceCredit"));
        // Debt is a negative balance: -50 brings the notice, 0 does not, and an invalid value,
        // when the server could not say, stays silent too.
        if (credit.isValid() && credit.toDouble() < 0)
            m_prompts.Inform(Format(QStringLiteral("该会员卡的顾客有挂账,挂账余额是%m元"), {credit.toDouble()}));
    }
    const QString image = row.hasField(QStringLiteral("MainImage")) ? row.asString(QStringLiteral("MainImage")) : QString();
    if (how.showPicture && m_system.RunFlag(QStringLiteral("SwingCardShowMemberImage"), false) && !image.isEmpty())
        m_prompts.ShowMemberImage(image);
    // A missing field counts as 0, and 0 leaves the header's coefficient alone. The value is
    // returned even when the header was not written, so the caller can still use it.
    result.gainMoneyRote = row.hasField(QStringLiteral("GainMoneyRote")) ? row.asFloat(QStringLiteral("GainMoneyRote")) : 0;
    if (result.gainMoneyRote > 0 && how.pending && m_bill.HasRow())
        m_bill.SetValue(QStringLiteral("decGainMoneyRote"), result.gainMoneyRote);
    m_bill.BindPackageCardAccounts();
    result.loaded = true;
    return result;
}

// Reads the card row, so a card must have been looked up before. A card without an end time, or
// with an unreadable one, does not expire. The end itself is already too late: with an end of
// 18:00:00 the card passes at 17:59:59 and counts as expired at 18:00:00.
void SaleBillFlow::CheckCardTerm()
{
    const MemTable &row = m_bill.CardRow();
    if (!row.hasField(QStringLiteral("LiftTerminateTime")) || row.isNull(QStringLiteral("LiftTerminateTime")))
        return;
    const QDateTime end = row.value(QStringLiteral("LiftTerminateTime")).toDateTime();
    if (!end.isValid() || m_system.Now() < end)
        return;
    if (m_members.MemberSetting(kExpiredCardCanUse) != 0) {
        m_prompts.Inform(QStringLiteral("当前会员卡已经到期."));
        return;
    }
    throw Exception(QStringLiteral("当前会员卡已过期，不能再继续使用"));
}

// True when no password is needed or the right one was given. With stamp the success is remembered
// for this card, so later calls pass without asking; without it the next call asks again.
bool SaleBillFlow::CheckCardPassword(bool stamp, int cardId, bool boundByFingerprint)
{
    if (!CardPasswordNeeded(cardId, boundByFingerprint))
        return true;
    // A locked card is told before anything is typed: not even the right
    // password would open it.
    if (const QString refusal = m_bill.CardPasswordRefusal(cardId); !refusal.isEmpty()) {
        m_prompts.Refuse(refusal);
        return false;
    }
    // The prompt gets the check as a callback, so the typed password goes through the bill's
    // guarded check and is not kept here.
    const bool accepted = m_prompts.AskCardPassword(
        m_bill.Card().memberId, cardId, [this, cardId](const QString &password) { return m_bill.CheckCardPassword(cardId, password); });
    if (!accepted)
        return false;
    if (stamp)
        m_sale.StampCardPwdCheck(cardId);
    return true;
}

// ---- settling ----------------------------------------------------------------------------

QString SaleBillFlow::SettleRefusal(int billId) const
{
    // Gives the reason as text and shows nothing, for callers that report it themselves; empty
    // means the bill may be settled. The order matters: a bill already settled or merged is named
    // as such before its amounts are looked at. A billId of 0 or less is a bill not yet stored,
    // which cannot have a parent.
    if (m_bill.IsSettled())
        return QStringLiteral("此单据已经结算.");
    QString parent;
    if (billId > 0 && m_sale.GetParentBill(billId, parent) >= 1)
        return QStringLiteral("不能结算,") + MergedText(parent);
    if (!m_bill.LinesMatchHeader())
        return QStringLiteral("折后金额合计不正确,请重试.");
    switch (m_bill.PaymentGap()) {
    case SaleCashierRules::PaymentGap::WrongAmount:
        return QStringLiteral("结算金额不正确,请重试.");
    case SaleCashierRules::PaymentGap::NoLines:
        return QStringLiteral("不能结算,没有消费明细.");
    case SaleCashierRules::PaymentGap::Unpaid:
        return QStringLiteral("账单应收款未结清.");
    case SaleCashierRules::PaymentGap::None:
        break;
    }
    return QString();
}

bool SaleBillFlow::MaySettle(int billId)
{
    // The questions that need no saved bill and no payment, shown to the cashier directly. Amounts
    // are left to CheckSavedBill.
    if (m_bill.IsSettled()) {
        m_prompts.Inform(QStringLiteral("此单据已经结算！"));
        return false;
    }
    QString parent;
    if (billId > 0 && m_sale.GetParentBill(billId, parent) >= 1) {
        m_prompts.Refuse(QStringLiteral("不能结算,") + MergedText(parent));
        return false;
    }
    if (m_bill.PackagesNeedPackageCard()) {
        m_prompts.Refuse(QStringLiteral("项目中有包含套内项目的套餐项目，必须在启用套餐卡新特性的同时绑定套餐卡才能结算"));
        return false;
    }
    return true;
}

SaleBillFlow::SavedCheck SaleBillFlow::CheckSavedBill(int billId)
{
    // Compares the stored lines with the header, to catch lines that changed behind the bill on
    // screen. The tolerance absorbs floating-point noise: 100.00 against 100.004 passes, 100.00
    // against 99.98 is refused and the bill has to be reloaded. When no total can be read, the
    // comparison is skipped.
    double linesTotal = 0;
    if (m_sale.GetEntriesDiscountTotal(true, billId, linesTotal)
        && std::abs(linesTotal - m_bill.Value(QStringLiteral("decDiscountTotal")).toDouble()) > 0.01) {
        m_prompts.Refuse(QStringLiteral("折后金额合计不正确,请重试."));
        return SavedCheck::ReloadBill;
    }
    switch (m_bill.PaymentGap()) {
    case SaleCashierRules::PaymentGap::WrongAmount:
        m_prompts.Refuse(QStringLiteral("结算金额不正确,请重试."));
        // The old style takes the receivable only when it is pushed, so the caller is told to push
        // it again; the new style just stops.
        return m_bill.RepushesAfterWrongAmount() ? SavedCheck::PushPayAgain : SavedCheck::Stop;
    case SaleCashierRules::PaymentGap::NoLines:
        m_prompts.Refuse(QStringLiteral("不能结算,没有消费明细!"));
        return SavedCheck::Stop;
    case SaleCashierRules::PaymentGap::Unpaid:
        m_prompts.Refuse(QStringLiteral("账单应收款未结清!"));
        return SavedCheck::FocusPayInput;
    case SaleCashierRules::PaymentGap::None:
        break;
    }
    // An administrator is asked once for both kinds of change, and only when there is one. An
    // empty preferential amount is passed as none and not as 0, so the rule can tell the two
    // apart.
    if (m_sale.GetFlag(SaleSettings::NeedVerifyAfterChangeARMoney)) {
        const QVariant preferential = m_bill.Value(QStringLiteral("decPreferentialMoney"));
        const bool linesChanged = m_bill.LinesDiscountChanged();
        const bool preferentialChanged = SaleCashierRules::PreferentialChanged(
            m_system.RunFlag(QStringLiteral("NVACARM_2"), false),
            preferential.isValid() ? std::optional<double>(preferential.toDouble()) : std::nullopt,
            m_bill.AutoPreferential());
        if ((linesChanged || preferentialChanged)
            && !m_prompts.AdminCheck(QStringLiteral("验证前台收银时修改折扣或优惠金额")))
            return SavedCheck::Stop;
    }
    // A separate approval from the one above: a bill with a changed discount that is also put on
    // the member's credit can ask the administrator twice. Refusing either one stops the
    // settlement.
    if (m_members.MemberSetting(kVerifyMemberCredit) != 0 && m_bill.Pay().HasMemberCredit()
        && !m_prompts.AdminCheck(QStringLiteral("验证会员挂账")))
        return SavedCheck::Stop;
    return SavedCheck::Go;
}

// The password matters only when the payment really uses the bound card; a card bound merely for
// its discount does not ask. A card bound by QR code can be exempted by the run parameter, which
// counts as "false" when unset.
bool SaleBillFlow::AsksCardPassword(int bindSource) const
{
    const bool qrSkips = CashierQRCode::SkipsCardPassword(
        bindSource, m_system.RunParam(QLatin1String(CashierQRCode::SkipPasswordParam), QStringLiteral("false")));
    return m_bill.Pay().BoundCardUsed() && !qrSkips;
}

bool SaleBillFlow::CardPasswordNeeded(int cardId, bool boundByFingerprint) const
{
    // A password already checked for this card settles the matter first. After that a fingerprint
    // binding is exempt while its setting is 0, and for the rest the general setting decides.
    if (m_sale.IsCardPwdChecked(cardId))
        return false;
    const bool enrollSkips = boundByFingerprint && m_members.MemberSetting(kEnrollNeedsCardPwd) == 0;
    return !enrollSkips && m_members.MemberSetting(kAccountNeedsCardPwd) != 0;
}

// The conditions run from left to right, so a bill merged into another one never brings up the
// question, nor does a shop that has the setting off.
bool SaleBillFlow::SettleAfterSave()
{
    return m_bill.Value(QStringLiteral("intParentBillID")).toInt() <= 0
           && m_sale.GetFlag(SaleSettings::AfterSaveBillQueryNowPay) && m_prompts.Confirm(QStringLiteral("是否结算此单据？"));
}

// Only asks; the caller does the voiding when the answer is true. The bill is already settled by
// then, so declining leaves it settled without its packages.
bool SaleBillFlow::VoidAfterPackagesFailure(const SaleSettlement::Outcome &outcome)
{
    return !outcome.packagesFailure.isEmpty()
           && m_prompts.Confirm(QStringLiteral("账单结算成功，但会员卡充套餐失败（原因：%1），是否立即作废本账单 ?")
                                    .arg(outcome.packagesFailure));
}

// Whatever the settlement raises passes through to the caller. Warnings come from a settlement
// that went through, so they are shown afterwards and do not change the outcome.
SaleSettlement::Outcome SaleBillFlow::Settle(SaleSettlement &settlement, bool completeDispatches)
{
    const SaleSettlement::Outcome outcome = m_bill.Settle(settlement, completeDispatches);
    for (const QString &warning : outcome.warnings)
        m_prompts.Refuse(warning);
    return outcome;
}

// Gathers settings, header and card into plain records, so the notices need neither the bill nor
// the system. Call it while the bill still shows the settled header and its card.
void SaleBillFlow::SendNotices(SaleNotices &notices, int billId, int guestKind)
{
    const auto param = [this](const char *name, const QString &defaultValue) {
        return m_system.RunParam(QLatin1String(name), defaultValue);
    };
    SaleNotices::Settings settings;
    settings.smsSendMode = m_sale.GetNumber(SaleSettings::AfterAccountSMS_SendMode);
    settings.weixinOn = m_system.RunFlag(QStringLiteral("AfterSaleBillSendWeiXin"), false);
    settings.weixinRemark = param("WeiXinMsgRemark", QString());
    settings.sendSMSLimitMinMoney = param("SendSaleSMSLimitMinMoney", QStringLiteral("0")).toDouble();
    settings.cardCashConsumeSendSMS = param("CardCashConsumeSendSMS", QStringLiteral("0")).toInt() != 0;
    SaleNotices::Bill bill;
    bill.billId = billId;
    bill.buyerTel = m_bill.Value(QStringLiteral("vhrBuyerTel")).toString();
    bill.buyerName = m_bill.Value(QStringLiteral("vhrBuyerName")).toString();
    bill.buyerCardCode = m_bill.Value(QStringLiteral("vhrBuyerCardCode")).toString();
    bill.accountTime = m_bill.Value(QStringLiteral("dtmAccountTime")).toDateTime();
    bill.guestKind = guestKind;
    SaleNotices::Card card;
    card.cardId = m_bill.Card().cardId;
    card.memberId = m_bill.Card().memberId;
    card.saleType = m_bill.Card().saleKind;
    // Name, phone and SMS consent exist only in the card row. Without one they stay at their
    // defaults, while the ids above still come from the bound card.
    if (m_bill.HasCardRow()) {
        const MemTable &row = m_bill.CardRow();
        card.memberName = row.asString(QStringLiteral("MemberName"));
        card.mobilePhone = row.asString(QStringLiteral("MobilePhone"));
        card.canSendNotifySMS = row.value(QStringLiteral("intCanSendNotifySMS"));
    }
    // A notice that fails is told to the cashier and goes no further, so it cannot make the
    // finished settlement look failed.
    try {
        notices.AfterSettleNotify(settings, bill, card);
    } catch (const Exception &e) {
        m_prompts.Refuse(e.message());
    }
}

// ---- voiding and deleting -----------------------------------------------------------------

bool SaleBillFlow::MayVoid(int billId, const QDate &today)
{
    // The refusals that need no answer come first, then the cashier's confirmation, then the
    // administrator. As the last two are joined by "and", the administrator is not called when the
    // cashier backs out.
    if (m_bill.IsVoided()) {
        m_prompts.Refuse(QStringLiteral("单据已作废."));
        return false;
    }
    if (m_sale.IsBillAudited(billId)) {
        m_prompts.Refuse(QStringLiteral("作废失败,单据已审核."));
        return false;
    }
    // Only the date part counts, against the day the caller passes in: a bill filled at 23:50 can
    // no longer be voided once that day has moved on, even if minutes later.
    if (m_system.SystemFlag(kOnlyBackOutTodayBill)
        && m_bill.Value(QStringLiteral("dtmFillDate")).toDateTime().date() != today) {
        m_prompts.Refuse(QStringLiteral("作废失败,只能作废当天的单据."));
        return false;
    }
    QString parent;
    if (m_sale.GetParentBill(billId, parent) >= 1) {
        m_prompts.Refuse(QStringLiteral("作废失败,") + MergedText(parent));
        return false;
    }
    return m_prompts.Confirm(QStringLiteral("是否确定要作废此单据？"))
           && m_prompts.AdminCheck(QStringLiteral("作废前台收银单据"));
}

// Unlike MayVoid this carries the action out: true means the bill is gone. It also refuses settled
// bills, and no administrator is asked.
bool SaleBillFlow::Delete(int billId)
{
    if (m_bill.IsVoided()) {
        m_prompts.Refuse(QStringLiteral("不能删除,单据已作废."));
        return false;
    }
    if (m_bill.IsSettled()) {
        m_prompts.Refuse(QStringLiteral("不能删除,单据已结算."));
        return false;
    }
    if (m_sale.IsBillAudited(billId)) {
        m_prompts.Refuse(QStringLiteral("不能删除,单据已审核."));
        return false;
    }
    QString parent;
    if (m_sale.GetParentBill(billId, parent) >= 1) {
        m_prompts.Refuse(QStringLiteral("不能删除,") + MergedText(parent));
        return false;
    }
    if (!m_prompts.Confirm(QStringLiteral("是否确定要删除") + m_bill.Code() + QStringLiteral("单据？")))
        return false;
    // The rollback has to succeed before the bill is deleted; when it fails, the bill stays in
    // place and the cashier is told.
    if (!m_sale.BackOutBill(billId, 2)) {
        m_prompts.Refuse(QStringLiteral("单据回滚失败！"));
        return false;
    }
    m_sale.DeleteBill();
    return true;
}

// ---- the package card's items ------------------------------------------------------------------

std::optional<SaleBillFlow::SpecifyRequest> SaleBillFlow::SpecifyPayRequest() const
{
    // Raises when no card is bound or the payment has no available card. These come before the
    // style check, so the old style raises too and answers none only when a suitable card is
    // bound.
    if (m_bill.Card().cardId < 1)
        throw Exception(QStringLiteral("当前账单尚未绑定会员卡"));
    if (!m_bill.Pay().HasAvailableCard())
        throw Exception(QStringLiteral("当前账单不能被修改或当前账单绑定的卡不是套餐卡，不能进行卡内指定结算"));
    if (!m_bill.Lines())
        return std::nullopt;
    SpecifyRequest request;
    request.cardId = m_bill.Card().cardId;
    request.newFeatures = m_system.RunFlag(QStringLiteral("EnableACNewStyle"), false);
    request.priceCate = m_sale.GetNumber(SaleSettings::CurPriceCate);
    // The package payments already on the lines go along, so the dialog can start from the choice
    // made before.
    request.paidLines = m_bill.Lines()->GetPackagePayLines();
    return request;
}

} // namespace quellix
