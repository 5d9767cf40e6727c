/*
 * Splits what a bill owes over payment lines. The amount setters and card setters fill m_totals;
 * choosing a mode then resets m_lines and fills the first line from the bound card, from cash-like
 * modes or from item payments already made in the item frame. Paid items hang on their line by its
 * id in payDetailID. AskRealMoney later asks the bookings what each line is really worth. LoadBill
 * swaps in the rows of a stored bill and sets m_storedView, after which amounts and modes can no
 * longer be set; since it renews m_totals, cards are to be bound after it.
 */
#include "BillMultiPay.h"

#include "PayParams.h"
#include "PayTexts.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

namespace quellix {

namespace {

// Restores a flag on every way out.
class FlagScope
{
public:
    // Keeps the earlier value instead of assuming false, so a nested scope leaves the flag raised
    // for the outer one.
    explicit FlagScope(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    // A copy would write the old value back a second time, at the wrong moment.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag has to outlive the scope.
    bool &m_flag;
    bool m_old;
};

} // namespace

// ---- what the bill asks for ---------------------------------------------------

bool BillMultiPay::SetShouldPay(int itemsByCount, double quantity, double money, double beforePreferent,
                                double afterDiscount)
{
    // A stored bill keeps the amounts LoadBill gave it. False tells the caller that nothing
    // changed and the present lines still stand.
    if (m_storedView)
        return false;
    PayTotals &t = m_totals;
    // The doubles are compared exactly because the question is whether the same amounts were
    // passed again, not whether they are close. Money, quantity and item count decide;
    // m_recalculateNext gets past the test once after a card is newly bound.
    if (!m_recalculateNext && t.shouldPayMoney == money && t.shouldPayQuantity == quantity
        && t.shouldItemTimePayItems == itemsByCount)
        return false;
    // The lines were filled against the old amounts, so they go before the new ones are stored.
    ResetLines();
    m_recalculateNext = false;
    t.shouldItemTimePayItems = itemsByCount;
    t.shouldPayQuantity = quantity;
    t.shouldPayMoney = money;
    t.beforePreferentMoney = beforePreferent;
    t.afterDiscountMoney = afterDiscount;
    // A bill owes either money or old-style times. Each of the two setters clears the other's
    // amount, and PayModeChoices relies on that.
    t.shouldPayTimeOld = 0;
    return true;
}

// Counterpart of SetShouldPay for bills settled in times of a count card. It returns true when the
// lines were reset and must be filled again.
bool BillMultiPay::SetShouldPayTime(int times)
{
    if (m_storedView)
        return false;
    if (!m_recalculateNext && m_totals.shouldPayTimeOld == times)
        return false;
    ResetLines();
    m_recalculateNext = false;
    m_totals.shouldPayMoney = 0;
    m_totals.shouldItemTimePayItems = 0;
    m_totals.shouldPayTimeOld = times;
    return true;
}

// Binds a money card and releases the other two kinds, so at most one card is bound at a time. A
// card of 0 or less unbinds.
void BillMultiPay::SetMoneyCard(int card)
{
    PayTotals &t = m_totals;
    if (card == t.boundMoneyCard)
        return;
    // Going from no money card to one makes the next amount call reset the lines even if the
    // amounts are equal. Going from card 5 to card 7 does not raise the flag.
    if (t.boundMoneyCard <= 0)
        m_recalculateNext = true;
    t.boundCountCard = 0;
    t.boundPackageCard = 0;
    t.boundMoneyCard = card > 0 ? card : 0;
    if (card <= 0)
        return;
    // For a stored bill the surplus is read from the bill's own pay row, not asked through
    // m_lookUp. Without such a row the totals keep what LoadBill put there.
    if (m_storedView) {
        auto q = m_db.query(QStringLiteral("select ifnull(decMoneyCardSurplus,0) from Sale_BillPayDetails where "
                                           "intBillID=? and intType=1 and intPayMode=? and intCardID=? limit 1"),
                            {m_billId, int(pmMoneyCard), card});
        if (q.next()) {
            t.bandCardMoney = q.value(0).toDouble();
            // A money card has a single balance, so the card total and its money account get the
            // same figure; SetAvailableCard reads two separate columns for them.
            t.bandCardMoneyAccountMoney = t.bandCardMoney;
        }
    }
}

// Works like SetMoneyCard, but for a count card, whose balance is a number of times.
void BillMultiPay::SetTimeCard(int card)
{
    PayTotals &t = m_totals;
    if (card == t.boundCountCard)
        return;
    if (t.boundCountCard <= 0)
        m_recalculateNext = true;
    t.boundMoneyCard = 0;
    t.boundPackageCard = 0;
    t.boundCountCard = card > 0 ? card : 0;
    // The times left are kept in m_bandCardTime, outside m_totals, which is why LoadBill has to
    // clear that field separately.
    if (card > 0 && m_storedView)
        m_bandCardTime = m_db.scalar(QStringLiteral("select ifnull(intTimeCardSurplus,0) from Sale_BillPayDetails "
                                                    "where intBillID=? and intType=1 and intPayMode=? and "
                                                    "intCardID=? limit 1"),
                                     {m_billId, int(pmOldCountCard), card}, 0)
                             .toInt();
}

// Binds a package card in place of any other card, with the same recalculation rule as
// SetMoneyCard.
void BillMultiPay::SetAvailableCard(int card)
{
    PayTotals &t = m_totals;
    if (card == t.boundPackageCard)
        return;
    if (t.boundPackageCard <= 0)
        m_recalculateNext = true;
    t.boundMoneyCard = 0;
    t.boundCountCard = 0;
    t.boundPackageCard = card > 0 ? card : 0;
    if (card <= 0 || !m_storedView)
        return;
    // The row is looked for under pmMoneyCard because a package card pays money through that mode
    // too. The first column is the surplus over the whole card, the second its money account,
    // matching what SetLinePackageCard takes from the look-up.
    auto q = m_db.query(QStringLiteral("select ifnull(decBandCardSurplus,0), ifnull(decMoneyCardSurplus,0) from "
                                       "Sale_BillPayDetails where intBillID=? and intType=1 and intPayMode=? and "
                                       "intCardID=? limit 1"),
                        {m_billId, int(pmMoneyCard), card});
    if (q.next()) {
        t.bandCardMoney = q.value(0).toDouble();
        t.bandCardMoneyAccountMoney = q.value(1).toDouble();
    }
}

// Gives 1 for a money card, 2 for a count card, 3 for a package card and 0 for none. The order of
// the tests does not matter while the setters keep at most one id above 0.
int BillMultiPay::BoundCardKind() const
{
    if (m_totals.boundMoneyCard > 0)
        return 1;
    if (m_totals.boundCountCard > 0)
        return 2;
    if (m_totals.boundPackageCard > 0)
        return 3;
    return 0;
}

// ---- pay-mode choice ------------------------------------------------------------

PickList BillMultiPay::PayModeChoices() const
{
    // Filters m_payModes without sorting, so the choices keep the configured order.
    const PayTotals &t = m_totals;
    PickList choices;
    for (const PickItem &entry : m_payModes) {
        const int mode = entry.id;
        if ((mode == pmCountSettle || mode == pmPresentMoney) && !HasAvailableCard())
            continue;
        bool offered = false;
        // With times due and no money, only pmOldCountCard passes. With 0 money, 2 items payable
        // by count and a package card, only pmCountSettle passes. While m_itemChoice is raised,
        // the modes other than pmOldCountCard pass even when nothing is due.
        if (t.shouldPayTimeOld > 0 && mode == pmOldCountCard)
            offered = true;
        else if (mode != pmOldCountCard
                 && (t.shouldPayMoney > 0 || (t.shouldItemTimePayItems > 0 && mode == pmCountSettle) || m_itemChoice))
            offered = true;
        if (!offered)
            continue;
        // With a package card at hand the money card mode goes by another name, but the id stays
        // the same, so code that tests the mode is unaffected.
        choices.append(mode == pmMoneyCard && HasAvailableCard() ? paytext::cardMoneyName() : entry.text, mode);
    }
    return choices;
}

// Returns the reason for a refusal; an empty string means the choice was accepted or, in a stored
// view, ignored.
QString BillMultiPay::SelectPayMode(int payMode)
{
    if (m_storedView)
        return QString();
    // Items already paid by card settle the matter in the new style: whatever mode is asked for,
    // the bill stays on count settle.
    if (m_settings.newStyle && !m_paidItems.isEmpty())
        payMode = pmCountSettle;
    QString refused = ChoosePayMode(payMode);
    // A money card that pays nothing leaves the whole bill to cash.
    if (refused.isEmpty() && payMode == pmMoneyCard && NonPayMoney() == m_totals.shouldPayMoney)
        refused = ChoosePayMode(pmCash);
    return refused;
}

// Starts the payment over with the given mode on the first line and turns exceptions into text for
// the caller. The reset is not undone on a refusal, so earlier lines are gone either way.
QString BillMultiPay::ChoosePayMode(int payMode, bool autoFill)
{
    // TakeItemPaysFromItemFrame holds a reference to the first line while it works. A mode choice
    // arriving in the meantime would reset the lines under it.
    if (m_takingItemPays)
        return QString();
    ResetLines();
    if (m_settings.newStyle)
        TakeItemPaysFromItemFrame();
    // The item payments have just claimed the first line. The requested mode is dropped without a
    // message, as the bill is being settled by those items.
    if (m_lines.first().payMode == pmCountSettle)
        return QString();
    try {
        SetLinePayMode(0, payMode, autoFill);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// ---- sums and questions -----------------------------------------------------------

double BillMultiPay::PaidMoney() const
{
    // Rounding to four places removes the residue of adding doubles, so that 0.1 and 0.2 give 0.3
    // and sums can be compared.
    double paid = 0;
    for (const PayLine &line : m_lines)
        paid += line.payMoney;
    return Money::roundTo(paid, 4);
}

// Adds up what AskRealMoney or LoadBill wrote into the lines, so in a running payment it is
// current only after a trial run.
double BillMultiPay::GetRealMoney() const
{
    double real = 0;
    for (const PayLine &line : m_lines)
        real += line.realMoney;
    return Money::roundTo(real, 4);
}

// Scales the unpaid part back to prices before the preferential: with 200 before it, 160 to pay
// and 40 still open, the result is 200 * 40 / 160 = 50. The test for 0 avoids the division on
// bills without money.
double BillMultiPay::NonPayBeforePreferentMoney() const
{
    const PayTotals &t = m_totals;
    return t.shouldPayMoney > 0 ? t.beforePreferentMoney * NonPayMoney() / t.shouldPayMoney : 0;
}

// Change to hand back: 100 given for a line of 80 returns 20. Cash at or below the line's amount
// returns 0, never a negative figure.
double BillMultiPay::CashBackMoney(const PayLine &line)
{
    return line.cashMoney > line.payMoney ? line.cashMoney - line.payMoney : 0;
}

// Answers false until the bill is fully paid, even if a line already uses the card.
bool BillMultiPay::BoundCardUsed() const
{
    if (!IsFullyPaid())
        return false;
    // The ids are added up merely to see whether one is set: lines without the card add 0, so any
    // positive sum means the bound kind was used.
    int sum = 0;
    for (const PayLine &line : m_lines) {
        if (m_totals.boundMoneyCard > 0)
            sum += line.moneyCardID;
        else if (m_totals.boundCountCard > 0)
            sum += line.timeCardID;
        else if (m_totals.boundPackageCard > 0)
            sum += line.availableCardID;
    }
    return sum > 0;
}

// Tests the flag that SetLinePayMode raises when member credit is chosen, not the mode of the
// line.
bool BillMultiPay::HasMemberCredit() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const PayLine &line) { return line.shouldCheckAuthor; });
}

// The line at index is left out, so choosing the same member again on its own line is no clash.
bool BillMultiPay::IsMemberCredited(int index, int member) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != index && m_lines.at(i).payMode == pmMemberCredit && m_lines.at(i).creditMemberID == member)
            return true;
    return false;
}

// Mode 0 is a line with no mode chosen yet and does not count.
bool BillMultiPay::HasOtherNonCountSettleLine(int index) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != index && m_lines.at(i).payMode != 0 && m_lines.at(i).payMode != pmCountSettle)
            return true;
    return false;
}

// ---- line rules ----------------------------------------------------------------------

void BillMultiPay::SetLinePayMode(int index, int payMode, bool autoFill)
{
    if (m_storedView)
        return;
    PayLine &line = m_lines[index];
    const PayTotals &t = m_totals;
    // Without a package card, count settle cannot join a bill that already has another kind of
    // payment. Both checks run before the line is touched, so a refused line keeps its old mode.
    if (payMode == pmCountSettle && !HasAvailableCard() && HasOtherNonCountSettleLine(index))
        throw Exception(paytext::countSettleFirst());
    if (payMode == pmOldCountCard && t.shouldPayTimeOld < 1)
        throw Exception(paytext::noTimesDue());
    // Must be set before the card methods below, which read the mode from the line to decide what
    // to load and fill.
    line.payMode = payMode;
    // A bound card is put on the line at once. If IsCardUsedForMode already reports it for this
    // mode, the line just keeps the mode; calling the card setter then would throw instead.
    if ((payMode == pmMoneyCard || payMode == pmPoints) && t.boundMoneyCard > 0) {
        if (!IsCardUsedForMode(index, payMode, t.boundMoneyCard))
            SetLineMoneyCard(index, t.boundMoneyCard, autoFill);
        return;
    }
    if ((payMode == pmMoneyCard || payMode == pmPoints || payMode == pmCountSettle || payMode == pmPresentMoney)
        && t.boundPackageCard > 0) {
        if (!IsCardUsedForMode(index, payMode, t.boundPackageCard))
            SetLinePackageCard(index, t.boundPackageCard, autoFill);
        return;
    }
    // These modes need no card or member. An extra mode that counts before the discount is not
    // among them and gets no amount here.
    const bool common = payMode == pmCash || payMode == pmBankCard || payMode == pmFreeOfCharge
                        || (payparam::isExtraMode(payMode) && !IsBeforeDiscountPayMode(payMode));
    if (common) {
        // Cash with a card bound is what the card leaves over: the cashier
        // types it.
        if (autoFill && !(payMode == pmCash && HasBoundCard())) {
            line.payMoney = LineMaxPayMoney(index);
            // Given equals due, so CashBackMoney starts at 0 until the cashier types another
            // amount.
            line.cashMoney = line.payMoney;
        }
        PostLine(line);
    } else if (payMode == pmMemberCredit) {
        // No amount yet: it depends on the member's limit and is filled by SetLineCreditMember.
        line.shouldCheckAuthor = true;
    } else if (payMode == pmOldCountCard) {
        // With no count card bound this passes 0, which returns at once and leaves the line
        // waiting for a card.
        SetLineCountCard(index, t.boundCountCard, autoFill);
    }
}

// Copies what the money, points and count settle modes need. The times left are not included;
// SetLineCountCard takes those itself.
void BillMultiPay::ApplyCardInfo(PayLine &line, const PayCardInfo &info)
{
    line.memberName = info.memberName;
    line.cardNo = info.cardNo;
    line.cardSurplusMoney = info.validSurplusMoney;
    line.moneyCardCreditMoney = info.validCreditMoney;
    line.centSurplus = info.centSurplus;
}

// Puts a package card on a line that already has its mode. Both refusals come before the first
// write, so a failed call leaves the line's card as it was.
void BillMultiPay::SetLinePackageCard(int index, int card, bool autoFill)
{
    if (card == 0)
        return;
    PayLine &line = m_lines[index];
    const int mode = line.payMode;
    // One card may serve several lines as long as their modes differ, for instance money on one
    // and points on another.
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != index && m_lines.at(i).payMode == mode && m_lines.at(i).availableCardID == card)
            throw Exception(paytext::cardUsed());
    // For a mode outside these three, such as pmPresentMoney, the card id is noted and nothing is
    // loaded, filled or posted.
    const bool loads = mode == pmMoneyCard || mode == pmPoints || mode == pmCountSettle;
    std::optional<PayCardInfo> info;
    if (loads && m_lookUp) {
        info = m_lookUp->CardInfo(card);
        if (!info)
            throw Exception(paytext::noPackageCardInfo());
    }
    line.availableCardID = card;
    if (!loads)
        return;
    // Without a look-up the line keeps the balances it had, and the filling below works from
    // those.
    if (info) {
        ApplyCardInfo(line, *info);
        m_totals.bandCardMoney = info->totalAccountSurplus;
        m_totals.bandCardMoneyAccountMoney = line.cardSurplusMoney;
    }
    if (autoFill) {
        const double most = LineMaxPayMoney(index);
        if (mode == pmMoneyCard) {
            // Credit on the card counts as spendable: with 60 left, 20 credit and at most 100 to
            // pay, the line takes 80; with at most 50 to pay it takes 50.
            const double available = line.cardSurplusMoney + line.moneyCardCreditMoney;
            line.payMoney = available >= most ? most : available;
        } else if (mode == pmPoints) {
            // Points become money through centRate: 500 points at a rate of 0.1 are worth 50, so a
            // line that could take 80 pays 50 and the rest stays open.
            const double value = TruncMoney(line.centSurplus * m_totals.centRate);
            line.payMoney = value >= most ? most : value;
        }
        line.cashMoney = line.payMoney;
    }
    PostLine(line);
}

// Puts a count card on a line and, for pmOldCountCard, pays the times due. Such a card pays the
// whole number of times or nothing.
void BillMultiPay::SetLineCountCard(int index, int card, bool autoFill)
{
    if (card <= 0)
        return;
    PayLine &line = m_lines[index];
    if (IsCardUsedForMode(index, line.payMode, card))
        throw Exception(paytext::cardUsed());
    // A card the look-up does not know has no times left.
    PayCardInfo info;
    if (line.payMode == pmOldCountCard && m_lookUp)
        info = m_lookUp->CardInfo(card).value_or(PayCardInfo());
    line.timeCardID = card;
    // In another mode, or without a look-up, only the card id is kept.
    if (line.payMode != pmOldCountCard || !m_lookUp)
        return;
    line.cardSurplusTime = info.validSurplusTime;
    if (!autoFill)
        return;
    const int due = m_totals.shouldPayTimeOld;
    // With 3 times due, a card with 5 left pays 3 and keeps 2. A card with 2 left pays none and
    // does not complete the line, though its name and number are still shown.
    if (line.cardSurplusTime >= due) {
        line.payTimeOld = due;
        line.payTime = due;
        line.timeCardSurplusAfter = line.cardSurplusTime - due;
        line.payComplete = true;
    }
    line.memberName = info.memberName;
    line.cardNo = info.cardNo;
    PostLine(line);
}

// Puts a member's credit account on a line. The same member may not appear on two credit lines,
// since each would be checked against the full limit on its own.
void BillMultiPay::SetLineCreditMember(int index, int member, bool autoFill)
{
    if (member == 0)
        return;
    if (IsMemberCredited(index, member))
        throw Exception(paytext::memberCreditedTwice());
    // A missing look-up and an unknown member end in the same refusal.
    const std::optional<MemberCreditAccount> info = m_lookUp ? m_lookUp->MemberCreditInfo(member) : std::nullopt;
    if (!info)
        throw Exception(paytext::noCreditInfo());
    const double surplus = info->accountSurplus;
    const double limit = info->limitMoney;
    // The account itself says why it may not be used, and that text is passed on.
    if (!info->canUsed)
        throw Exception(info->cause);
    // A limit below 0 means the member may owe without limit.
    if (limit >= 0 && limit + surplus <= 0)
        throw Exception(paytext::creditFull());
    PayLine &line = m_lines[index];
    line.creditMemberID = member;
    line.memberName = info->memberName;
    line.creditSurplus = surplus;
    // An empty limit stands for no limit, so the negative number does not get into the sum below.
    line.creditLimit = limit >= 0 ? std::optional<double>(limit) : std::nullopt;
    if (!autoFill)
        return;
    const double most = LineMaxPayMoney(index);
    // Debt makes the surplus negative: a limit of 500 and a surplus of -200 leave 300, so of 400
    // to pay the line takes 300. Without a limit it takes all 400.
    line.payMoney = (line.creditLimit && most > limit + surplus) ? limit + surplus : most;
    line.cashMoney = line.payMoney;
    PostLine(line);
}

// ---- count settle --------------------------------------------------------------------

bool BillMultiPay::TakeItemPaysFromItemFrame()
{
    // Turns card payments already made on single items into one count settle line. It returns true
    // only when it took over the first line; otherwise no line has been changed.
    if (!m_itemFrame)
        return false;
    const QList<ItemCardPay> pays = m_itemFrame->ItemCardPays();
    // Category 1 pays by count and category 2 by money alone. Other categories are not card
    // payments of this kind and are left out.
    const auto byCard = [](const ItemCardPay &pay) { return pay.consumeCate == 1 || pay.consumeCate == 2; };
    if (std::none_of(pays.begin(), pays.end(), byCard))
        return false;
    // Stays raised through PostLine, so ChoosePayMode does nothing if it is reached from there.
    FlagScope taking(m_takingItemPays);
    PayLine &line = m_lines.first();
    double times = 0;
    double money = 0;
    for (const ItemCardPay &pay : pays) {
        if (!byCard(pay))
            continue;
        PaidItem item;
        item.id = m_nextPaidItemId++;
        // Ties the item to its line; the trial run finds the items of a line by this id.
        item.payDetailID = line.id;
        item.accountID = pay.payBandAccountID;
        item.itemDetailID = pay.itemDetailID;
        item.itemID = pay.itemID;
        item.payMoney = pay.payMoney;
        // Only payments by count carry times; the money is added for both categories.
        if (pay.consumeCate == 1) {
            item.payTime = pay.amount;
            item.timeSurplus = pay.timeSurplus;
            times += item.payTime;
        }
        money += item.payMoney;
        m_paidItems.append(item);
    }
    line.payMode = pmCountSettle;
    line.availableCardID = m_totals.boundPackageCard;
    line.payTime = times;
    line.payMoney = money;
    line.cashMoney = money;
    // Items paid by count can leave the money at 0, so the times have to mark the line as
    // complete.
    if (times > 0)
        line.payComplete = true;
    PostLine(line);
    return true;
}

// The list only says whether there is something to do. The payments themselves come from the item
// frame.
void BillMultiPay::ApplySpecifiedPay(const QStringList &itemPays)
{
    if (itemPays.isEmpty())
        return;
    {
        // The block ends the scope before the item frame is told below, so handlers of that call
        // see m_itemChoice back at its old value.
        FlagScope choosing(m_itemChoice);
        ResetLines();
        TakeItemPaysFromItemFrame();
    }
    if (m_itemFrame)
        m_itemFrame->ItemPaysChanged();
}

// Compares the bill's item row, so two rows of the same item are told apart.
bool BillMultiPay::IsItemPaidByCard(int itemDetailId) const
{
    return std::any_of(m_paidItems.begin(), m_paidItems.end(),
                       [itemDetailId](const PaidItem &item) { return item.itemDetailID == itemDetailId; });
}

// Records the items as paid by the line and replaces the line's sums with theirs. Ids and line
// links in the passed items are overwritten. m_paidItems is appended to, so items recorded earlier
// stay.
void BillMultiPay::SetCountSettleItems(int index, const QList<PaidItem> &items)
{
    PayLine &line = m_lines[index];
    QList<PaidItem> marks;
    double money = 0;
    double times = 0;
    for (PaidItem item : items) {
        item.id = m_nextPaidItemId++;
        item.payDetailID = line.id;
        // A bill without money before preferential pays its items by count only.
        if (m_totals.beforePreferentMoney == 0)
            item.payMoney = 0;
        money += item.payMoney;
        times += item.payTime;
        m_paidItems.append(item);
        marks.append(item);
    }
    line.payMoney = money;
    line.payTime = times;
    // Either sum is enough, because items paid by count may have no money.
    if (times > 0 || money > 0)
        line.payComplete = true;
    PostLine(line);
    // The items are marked before the change is announced, so whoever reacts finds them already
    // marked.
    if (m_itemFrame)
        m_itemFrame->MarkItemsCardPaid(marks);
    if (m_itemFrame)
        m_itemFrame->ItemPaysChanged();
}

// Refills the list from which items can be assigned to lines. In the new style, or without an item
// frame, it stays empty and TakePayableItems finds nothing.
void BillMultiPay::LoadPayableItems()
{
    m_payableItems.clear();
    if (m_settings.newStyle || !m_itemFrame)
        return;
    int id = 1;
    for (PayableItem item : m_itemFrame->PayableItems()) {
        // Ids run from 1 within this list only. A payDetailID of 0 means the item is not assigned
        // to a line yet.
        item.id = id++;
        item.payDetailID = 0;
        m_payableItems.append(item);
    }
}

// Pays the line with the payable items whose payDetailID carries its id. If there are none it
// returns false and leaves the line alone.
bool BillMultiPay::TakePayableItems(int index)
{
    const int lineId = m_lines.at(index).id;
    QList<PaidItem> items;
    for (const PayableItem &payable : std::as_const(m_payableItems)) {
        if (payable.payDetailID != lineId)
            continue;
        PaidItem item;
        item.accountID = payable.accountID;
        item.itemDetailID = payable.itemDetailID;
        item.itemID = payable.itemID;
        item.payMoney = payable.payMoney;
        item.payTime = payable.amount;
        item.timeSurplus = payable.cardPayItemSurplus;
        items.append(item);
    }
    if (items.isEmpty())
        return false;
    // Mode and card go in first because SetCountSettleItems posts the line at its end.
    m_lines[index].payMode = pmCountSettle;
    m_lines[index].availableCardID = m_totals.boundPackageCard;
    SetCountSettleItems(index, items);
    return true;
}

// ---- the trial run -----------------------------------------------------------------------

void BillMultiPay::CalcRealMoney()
{
    // If this throws, the item frame is not told, so it never gets a sum from an unfinished run.
    AskRealMoney();
    if (m_itemFrame)
        m_itemFrame->RealMoneyCalculated(GetRealMoney());
}

// Asks the bookings what each line is worth, either line by line or with the card lines gathered
// into one batch. The results go into realMoney and accountMoney of the lines.
void BillMultiPay::AskRealMoney()
{
    const bool batched = m_bookings && m_bookings->BooksByBatch();
    QStringList batch;
    for (PayLine &line : m_lines) {
        double real = 0;
        double account = 0;
        switch (line.payMode) {
        case pmMoneyCard: {
            // Money can come from a money card or from the money account of a package card; the
            // money card goes first if both are set.
            const int card = line.moneyCardID >= 1 ? line.moneyCardID : line.availableCardID;
            if (card < 1)
                throw Exception(paytext::noMoneyAccountCard());
            if (batched) {
                QString item;
                // The line id travels with the request, so the reply can be matched to its line
                // afterwards.
                payparam::set(item, QStringLiteral("ID"), payparam::number(line.id));
                payparam::set(item, QStringLiteral("Mode"), QStringLiteral("1"));
                payparam::set(item, QStringLiteral("PayMode"), payparam::number(int(pmMoneyCard)));
                payparam::set(item, QStringLiteral("CardID"), payparam::number(card));
                payparam::set(item, QStringLiteral("PayMoney"), payparam::number(line.payMoney));
                batch.append(item);
            } else if (m_bookings) {
                m_bookings->PayByMoneyCard(true, card, line.payMoney, real);
                // The account side is the full amount of the line; what it is really worth comes
                // back in real.
                account = line.payMoney;
            }
            break;
        }
        case pmCountSettle: {
            QStringList items = CountSettleItems(line.id);
            if (batched) {
                QString item;
                payparam::set(item, QStringLiteral("ID"), payparam::number(line.id));
                payparam::set(item, QStringLiteral("Mode"), QStringLiteral("1"));
                payparam::set(item, QStringLiteral("PayMode"), payparam::number(int(pmCountSettle)));
                payparam::set(item, QStringLiteral("CardID"), payparam::number(line.availableCardID));
                payparam::set(item, QStringLiteral("PayTimeSet"), payparam::joinLines(items));
                batch.append(item);
            } else if (m_bookings && m_bookings->PayPackageItems(true, line.availableCardID, QString(), items)) {
                // The replies are read from the same list that carried the requests.
                StoredRowSums sums;
                ReadCountSettleReplies(sums, items, true);
                real = sums.fund;
                account = sums.account;
            }
            break;
        }
        // Old count cards are asked one by one even when the bookings work by batch.
        case pmOldCountCard:
            if (m_bookings)
                m_bookings->PayByTimeCard(true, line.timeCardID, 0, line.payTimeOld, real);
            account = real;
            break;
        default:
            // Modes that involve no card booking are worth exactly what was paid.
            real = line.payMoney;
            account = line.payMoney;
        }
        // Batched lines arrive here with 0 and are skipped; they are filled from the replies
        // below. A line that got no answer keeps its former values.
        if (real > 0) {
            line.realMoney = real;
            line.accountMoney = account;
        }
    }
    // Also guards the next call: the batch has entries only if m_bookings exists.
    if (batch.isEmpty())
        return;
    // The replies replace the requests in the same list, so the loop below reads mode, id and
    // amounts from it again.
    m_bookings->BatchCardPay(true, batch);
    for (const QString &item : std::as_const(batch)) {
        if (payparam::get(item, QStringLiteral("Mode")) != QLatin1String("1"))
            continue;
        const int id = payparam::get(item, QStringLiteral("ID")).toInt();
        for (PayLine &line : m_lines) {
            if (line.id != id)
                continue;
            const int mode = payparam::get(item, QStringLiteral("PayMode")).toInt();
            if (mode == pmMoneyCard) {
                // Replies are written as they come, including 0, unlike the line-by-line results
                // above.
                line.realMoney = payparam::getNumber(item, QStringLiteral("RealMoney"));
                line.accountMoney = payparam::getNumber(item, QStringLiteral("AccountMoney"));
            } else if (mode == pmCountSettle) {
                StoredRowSums sums;
                ReadCountSettleReplies(sums, payparam::splitLines(payparam::get(item, QStringLiteral("PayTimeSet"))),
                                       false);
                line.realMoney = sums.fund;
                line.accountMoney = sums.account;
            }
        }
    }
}

// ---- a stored bill ---------------------------------------------------------------------------

void BillMultiPay::LoadBill(int billId)
{
    // An id of 0 or less starts a new payment: everything is cleared and the setters work again.
    m_storedView = billId > 0;
    m_billId = billId;
    m_boundMemberId = 0;
    // The points rate does not belong to one bill, so it survives the clearing of the totals.
    const double centRate = m_totals.centRate;
    m_totals = PayTotals();
    m_totals.centRate = centRate;
    m_bandCardTime = 0;
    if (!m_storedView) {
        ResetLines();
        return;
    }
    m_lines.clear();
    m_paidItems.clear();
    // The values are read by position below, so the column order here and the indexes there have
    // to change together.
    auto q = m_db.query(QStringLiteral("select intID, intPayMode, ifnull(decPayMoney,0), ifnull(decPayTime,0), "
                                       "ifnull(decCentDesc,0), ifnull(intCorrItemID,0), ifnull(intPayTime,0), "
                                       "ifnull(intCardDetailID,0), ifnull(decMoneyCardSurplus,0), "
                                       "ifnull(intTimeCardSurplus,0), ifnull(vhrCardNo,''), ifnull(vhrMemberName,''), "
                                       "ifnull(decRealMoney,0), ifnull(decAccountMoney,0), ifnull(decAddCent,0), "
                                       "ifnull(intCardID,0), ifnull(decCashMoney,0) from Sale_BillPayDetails "
                                       "where intBillID=? and intType=1 order by intID"),
                        {billId});
    while (q.next()) {
        const int mode = q.value(1).toInt();
        const int card = q.value(15).toInt();
        PayLine *line = nullptr;
        // Consecutive count-settle rows of one card are one line.
        if (mode == pmCountSettle && !m_lines.isEmpty() && m_lines.last().payMode == pmCountSettle
            && m_lines.last().availableCardID == card) {
            // Rows of 30 and 20 for one card show as a line of 50. This relies on the order by
            // intID: a row of another mode in between starts a new line.
            line = &m_lines.last();
            line->payMoney += q.value(2).toDouble();
            line->payTime += q.value(3).toDouble();
        } else {
            m_lines.append(PayLine());
            line = &m_lines.last();
            line->payMoney = q.value(2).toDouble();
            line->payTime = q.value(3).toDouble();
        }
        line->id = q.value(0).toInt();
        line->payMode = mode;
        line->centDesc = q.value(4).toDouble();
        line->corrItemID = q.value(5).toInt();
        line->payTimeOld = q.value(6).toInt();
        line->cardDetailID = q.value(7).toInt();
        // One surplus column serves two modes: it is the card balance on a money card row and the
        // credit surplus on a member credit row.
        if (mode == pmMoneyCard)
            line->cardSurplusMoney = q.value(8).toDouble();
        if (mode == pmOldCountCard)
            line->cardSurplusTime = q.value(9).toInt();
        if (mode == pmMemberCredit)
            line->creditSurplus = q.value(8).toDouble();
        line->cardNo = q.value(10).toString();
        line->memberName = q.value(11).toString();
        line->realMoney = q.value(12).toDouble();
        line->accountMoney = q.value(13).toDouble();
        line->addCent = q.value(14).toDouble();
        // The merge test above compares this id, so count settle rows need it set before the next
        // row is read.
        if (mode == pmCountSettle || mode == pmPresentMoney)
            line->availableCardID = card;
        line->cashMoney = q.value(16).toDouble();
        // A stored row is a finished payment, whatever its amounts.
        line->payComplete = true;
    }
    auto items = m_db.query(QStringLiteral("select a.intPayDetailID, ifnull(a.intSaleEntryID,0), ifnull(a.decPayMoney,0), "
                                           "ifnull(a.decTime,0), ifnull(a.decFundMoney,0), ifnull(a.decAccountMoney,0), "
                                           "ifnull(a.decTimeSurplus,0), ifnull(a.decMoneySurplus,0), "
                                           "ifnull(a.intAccountDetailID,0), ifnull(a.intAccountCate,0) "
                                           "from Sale_PayItemTimeDetails a where a.intPayDetailID in (select b.intID "
                                           "from Sale_BillPayDetails b where b.intBillID=? and b.intType=1) "
                                           "order by a.intID"),
                            {billId});
    while (items.next()) {
        PaidItem item;
        // Items get ids from the running counter, not from the table, so they stay distinct from
        // items added later.
        item.id = m_nextPaidItemId++;
        item.payDetailID = items.value(0).toInt();
        item.itemDetailID = items.value(1).toInt();
        item.payMoney = items.value(2).toDouble();
        item.payTime = items.value(3).toDouble();
        item.fundMoney = items.value(4).toDouble();
        item.accountMoney = items.value(5).toDouble();
        item.timeSurplus = items.value(6).toDouble();
        item.moneySurplus = items.value(7).toDouble();
        item.accountDetailID = items.value(8).toInt();
        item.accountCate = items.value(9).toInt();
        m_paidItems.append(item);
    }
    // The pay rows hold no amount due, so what was paid stands for it. This needs the lines loaded
    // first.
    m_totals.shouldPayMoney = PaidMoney();
    if (!m_lines.isEmpty()) {
        // The first line provides the card balances shown until a card setter reads the row of its
        // own card.
        m_totals.bandCardMoney = m_lines.first().cardSurplusMoney;
        m_bandCardTime = m_lines.first().cardSurplusTime;
    }
    // Told last, when lines, items and totals agree with each other.
    if (m_itemFrame)
        m_itemFrame->ItemPaysChanged();
}

} // namespace quellix
