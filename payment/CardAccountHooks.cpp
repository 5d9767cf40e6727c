/*
 * Carries a bill's card payments, points and their reversals from the payment to the card
 * accounts, and turns the accounts' parameter strings into records. Connect joins the two sides;
 * after it the payment calls the virtual methods here, which read the bill code afresh wherever
 * they pass one on. The static readers and look-ups need neither a payment nor an instance.
 */
#include "CardAccountHooks.h"

#include "PayParams.h"
#include "chain_accounts/Tdm_AccountMgr.h"

#include <QUuid>

namespace quellix {

CardAccountHooks::CardAccountHooks(BillMultiPay &pay, Tdm_AccountMgr &accounts, Settings settings)
    : m_pay(pay), m_accounts(accounts), m_settings(std::move(settings))
{
}

void CardAccountHooks::Connect()
{
    // The log handler captures the manager and not this object, so it only needs the manager to
    // live as long as the payment may log.
    Tdm_AccountMgr *mgr = &m_accounts;
    m_pay.SetCardBookings(this);
    m_pay.OnLog = [mgr](const QString &text) { mgr->LogText(text); };
}

namespace {

QString param(const QString &params, const char *name) { return payparam::get(params, QString::fromLatin1(name)); }
double number(const QString &params, const char *name) { return param(params, name).toDouble(); }
// The accounts write a flag as "true" or as a number (-1 true, 0 false).
bool flag(const QString &params, const char *name)
{
    const QString text = param(params, name);
    // Text that is no number converts to 0, so "TRUE", "1" and "-1" are set, while "0", "false"
    // and empty text are not.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toInt() != 0;
}

} // namespace

std::optional<PayCardInfo> CardAccountHooks::ReadMoneyAccountInfo(const QString &info)
{
    if (info.isEmpty())
        return std::nullopt;
    PayCardInfo card;
    // Unreadable numbers become 0, so any non-empty string yields a record, if need be with zeros
    // in it.
    card.cardID = param(info, "nCardID").toInt();
    card.memberID = param(info, "nMemberID").toInt();
    card.memberName = param(info, "sMemberName");
    card.cardNo = param(info, "sCardNo");
    card.cardTypeName = param(info, "sCardTypeName");
    card.moneyCard = flag(info, "bIsMoneyCard");
    // The money accounts say nothing of counts.
    card.timeCard = false;
    card.validSurplusMoney = number(info, "fValidSurplusMoney");
    card.validCreditMoney = number(info, "fValidCreditMoney");
    card.centSurplus = number(info, "fCentSurplus");
    card.totalAccountSurplus = number(info, "fTotalAccountSurplus");
    return card;
}

std::optional<MemberCreditAccount> CardAccountHooks::ReadMemberCreditInfo(const QString &info)
{
    if (info.isEmpty())
        return std::nullopt;
    MemberCreditAccount account;
    account.accountID = param(info, "AccountID").toInt();
    account.accountSurplus = number(info, "AccountSurplus");
    account.limitMoney = number(info, "LimitMoney");
    account.canUsed = flag(info, "CanUsed");
    account.cause = param(info, "Cause");
    account.memberName = param(info, "MemberName");
    return account;
}

CardTimeItem CardAccountHooks::ReadTimeItem(const QString &item)
{
    CardTimeItem t;
    t.accountID = param(item, "intAccountID").toInt();
    t.timeCardPayItemID = param(item, "intTimeCardPayItemID").toInt();
    t.payItem = param(item, "vhrPayItem");
    t.surplusTime = number(item, "decSurplusTime");
    t.validSurplusTime = number(item, "decValidSurplusTime");
    return t;
}

std::optional<PayCardInfo> CardAccountHooks::MoneyAccountCard(Tdm_AccountMgr &accounts, int card)
{
    return ReadMoneyAccountInfo(accounts.GetMoneyAccountInfo(card));
}

std::optional<MemberCreditAccount> CardAccountHooks::MemberCreditInfo(Tdm_AccountMgr &accounts, int member)
{
    return ReadMemberCreditInfo(accounts.ReadMemberCreditInfo(member));
}

QList<CardTimeItem> CardAccountHooks::PackageTimeItems(Tdm_AccountMgr &accounts, int card)
{
    // Another card than the bound one gives an empty list, which a caller cannot tell from a bound
    // card without count items.
    const auto items = card == accounts.BoundCardID() ? accounts.CopyBoundTimeItems() : std::nullopt;
    QList<CardTimeItem> list;
    if (items)
        for (const QString &line : items->lines)
            list.append(ReadTimeItem(line));
    return list;
}

int CardAccountHooks::PayByMoneyCard(bool trial, int card, double money, double &realMoney)
{
    // The 0 is the number of counts: stored value takes money only, while PayByTimeCard sends its
    // counts through the same call.
    return m_accounts.CardAccountConsume(card, 0, money, m_pay.CurrentBillCode(), trial, realMoney);
}

int CardAccountHooks::PayByTimeCard(bool trial, int card, double money, int times, double &realMoney)
{
    return m_accounts.CardAccountConsume(card, times, money, m_pay.CurrentBillCode(), trial, realMoney);
}

int CardAccountHooks::PayByPoints(bool trial, int card, double points)
{
    // The trial flag stands before the amount here, but after the bill code in the consume calls.
    // Swapping the two would still compile, as bool and double convert silently.
    return m_accounts.DescCentDetail(card, trial, points, m_pay.CurrentBillCode());
}

int CardAccountHooks::PayByMemberCredit(bool trial, int member, double money, double &realMoney)
{
    return m_accounts.MemberCreditConsume(member, m_pay.CurrentBillCode(), money, trial, realMoney);
}

int CardAccountHooks::AddPayPoints(bool trial, int payMode, int card, double payMoney, double, double &points)
{
    points = 0;
    // Only money the shop takes in earns points: cash, stored value,
    // bank card and credit.
    const bool earns = payMode == pmCash || payMode == pmMoneyCard || payMode == pmBankCard
                       || payMode == pmMemberCredit;
    // An unset ratio function must be caught before the call below, since calling an empty
    // std::function throws.
    if (card <= 0 || !earns || !m_settings.pointsRatio)
        return 0;
    // The ratio is points per 100 of money: 250 paid at a ratio of 10 gives 25 points.
    points = payMoney * m_settings.pointsRatio(card) / 100;
    // The points are already set, so a trial reports what would be earned without booking it.
    if (trial || points <= 0)
        return 0;
    return m_accounts.AddCentDetail(card, points, m_pay.CurrentBillCode(), false);
}

void CardAccountHooks::BatchCardPay(bool trial, QStringList &items)
{
    // Each call makes a new UUID, so two batches for the same bill never share one.
    m_accounts.BatchPay(trial, m_pay.CurrentBillCode(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                        m_settings.addCentByRealMoney, m_settings.addCentRate, items);
}

void CardAccountHooks::BatchCardPayCancel(const QStringList &items)
{
    m_accounts.BatchPayCancel(items, m_pay.CurrentBillCode());
}

// A booking is reversed by its detail id and, except for a count settle, its booking key; the
// amount and the counts are not used. The pay mode selects the cancel call, so it must be the mode
// the booking was made with.
void CardAccountHooks::UndoCardPay(int payMode, int detailId, double, int, const QString &bookingKey)
{
    switch (payMode) {
    case pmPoints:
        m_accounts.DescCentCancel(detailId, bookingKey);
        break;
    case pmMemberCredit:
        m_accounts.MemberCreditConsumeCancel(detailId, bookingKey);
        break;
    case pmCountSettle:
        // The count-settle row's own id: its items are found locally.
        m_accounts.LocalPayItemTimeCancel(detailId);
        break;
    default:
        // All other modes end here, stored value among them. The bill code is the payment's
        // current one at the time of the undo, not one remembered from the booking.
        m_accounts.CardAccountConsumeCancel(detailId, m_pay.CurrentBillCode(), bookingKey);
    }
}

void CardAccountHooks::UndoPayPoints(int detailId, double, const QString &bookingKey)
{
    m_accounts.AddCentCancel(detailId, m_pay.CurrentBillCode(), bookingKey);
}

void CardAccountHooks::UndoPackageItems(const QStringList &items)
{
    m_accounts.PackageItemsCancel(items);
}

} // namespace quellix
