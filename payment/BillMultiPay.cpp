/*
 * Keeps the pay lines of one bill, checks typed amounts against what is still unpaid, and turns
 * the lines into card bookings, an optional wallet charge and stored pay rows. Cards and wallets
 * are charged outside the database transaction, so the work is staged: BookPayments charges and
 * leaves the result in m_booked, WriteBookedPayments stores it, and TakeBackBookedPayments
 * reverses the charges if storing fails. The line id ties paid items, batch entries, their replies
 * and pay rows together. Depending on BooksByBatch, card lines are charged one by one or gathered
 * as parameter strings for one call.
 */
#include "BillMultiPay.h"
#include "core/tools/FailureLog.h"

#include "PayParams.h"
#include "PayTexts.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/DaoStatement.h"

#include <QtMath>

namespace quellix {

namespace {

using payparam::isExtraMode;

QString payNumber(double value) { return payparam::number(value); }
QString payNumber(int value) { return payparam::number(value); }
QString payParam(const QString &params, const QString &name) { return payparam::get(params, name); }
void setPayParam(QString &params, const QString &name, const QString &value) { payparam::set(params, name, value); }

// A detail id as a pay row keeps it: a booking the shop's mirror answered
// while the server was out of reach is minus its queued call, which the
// replay looks the row up by to write the server's own id.
QVariant nonZeroOrNull(int id) { return id != 0 ? QVariant(id) : QVariant(); }

// What the settlement cannot do without: a payment whose owner never
// attached its card bookings or wallet is a fault of the program's set-up,
// refused before the line is booked, so no bill is settled with a card or
// wallet that was never charged.
ICardBookings &requireBookings(ICardBookings *bookings)
{
    if (!bookings)
        throw ProgramError(QStringLiteral("BillMultiPay without its card bookings"));
    return *bookings;
}

IBillTrades &Required(IBillTrades *trades)
{
    if (!trades)
        throw ProgramError(QStringLiteral("BillMultiPay without its wallet trades"));
    return *trades;
}

// Returns a reference to the pointer so that SetDefaultTrades can assign through it. The
// constructor copies the pointer, so a later change of the default does not reach objects that
// already exist.
IBillTrades *&defaultTrades()
{
    static IBillTrades *trades = nullptr;
    return trades;
}

// The text of a failure caught as it flies.
QString failureText(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the way to get the type back from an exception_ptr, which must not be null
        // here. Exception is tried first so that its own message() is used.
        std::rethrow_exception(failure);
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Not one of ours and no text: the generic failure says enough.
    }
    return paytext::settleFailed();
}

// These two modes are charged through IBillTrades only while the matching flag in m_settings is
// on; ChargeWholeBill turns them into kind 1 and kind 2. With the flag off they are booked like
// any other plain mode.
constexpr int kAlipayWholeMode = 22;
constexpr int kWeChatPayWholeMode = 23;

} // namespace

BillMultiPay::BillMultiPay(DbConnection &db, Clock now) : m_db(db), m_now(std::move(now)), m_trades(defaultTrades())
{
}

void BillMultiPay::SetDefaultTrades(IBillTrades *trades) { defaultTrades() = trades; }

// Returns the index of the new line, not its id. Indexes shift when a line is removed, while ids
// come from a counter that ResetLines leaves alone, so paid items can safely refer to a line by
// id.
int BillMultiPay::AddLine(int payMode)
{
    PayLine line;
    line.id = m_nextLineId++;
    line.payMode = payMode;
    m_lines.append(line);
    return int(m_lines.size()) - 1;
}

// Leaves exactly one line, of mode 0, which the booking code skips. The frame is told last, and
// only if paid items were dropped, so that it sees the lists in their final state.
void BillMultiPay::ResetLines()
{
    m_lines.clear();
    m_payableItems.clear();
    const bool hadPaidItems = !m_paidItems.isEmpty();
    m_paidItems.clear();
    AddLine(0);
    if (hadPaidItems && m_itemFrame)
        m_itemFrame->ItemPaysChanged();
}

// The first line cannot be removed. Payable items that the removed line had taken become free
// again (payDetailID 0), and its paid items are deleted; without both steps they would point to an
// id that no line has.
void BillMultiPay::RemoveLine(int index)
{
    if (index <= 0 || index >= m_lines.size())
        return;
    const int lineId = m_lines.at(index).id;
    for (PayableItem &item : m_payableItems)
        if (item.payDetailID == lineId)
            item.payDetailID = 0;
    m_lines.removeAt(index);
    const auto removed = m_paidItems.removeIf([lineId](const PaidItem &item) { return item.payDetailID == lineId; });
    if (removed > 0 && m_itemFrame)
        m_itemFrame->ItemPaysChanged();
}

double BillMultiPay::NonPayMoney() const
{
    double paid = 0;
    for (const PayLine &line : m_lines)
        paid += line.payMoney;
    // Rounding and the threshold remove floating-point residue: 0.3 less 0.1 and 0.2 leaves a tiny
    // non-zero value that must count as paid. The result is negative when the lines hold more than
    // the bill asks for.
    const double unpaid = Money::roundTo(m_totals.shouldPayMoney - paid, 4);
    return qAbs(unpaid) < Money::ZeroThreshold ? 0.0 : unpaid;
}

int BillMultiPay::NonPayTimeOld() const
{
    int paid = 0;
    for (const PayLine &line : m_lines)
        paid += line.payTimeOld;
    return m_totals.shouldPayTimeOld - paid;
}

// The line's own money is added back, since it may be replaced. With 100 due and lines of 30 and
// 50, 20 is unpaid, so the second line may go up to 70.
double BillMultiPay::LineMaxPayMoney(int index) const
{
    return NonPayMoney() + m_lines.at(index).payMoney;
}

// The tests run from general to special. A bill with nothing to pay counts as not paid, then
// unpaid money and unpaid times each refuse. A bill settled in old times is done at that point;
// only a package-card bill goes on to compare the number of items paid by times only with the
// number required, so 2 of 3 is refused.
bool BillMultiPay::IsFullyPaid() const
{
    const PayTotals &t = m_totals;
    if (t.boundCountCard > 0 && t.shouldPayTimeOld == 0)
        return false;
    if (t.boundCountCard <= 0 && t.shouldPayQuantity == 0)
        return false;
    if (t.shouldPayMoney > 0 && NonPayMoney() > 0)
        return false;
    if (t.shouldPayTimeOld > 0 && NonPayTimeOld() > 0)
        return false;
    if (t.shouldPayTimeOld != 0)
        return true;
    if (t.boundPackageCard <= 0)
        return true;
    if (t.shouldItemTimePayItems > 0) {
        const auto byTimes = std::count_if(m_paidItems.begin(), m_paidItems.end(),
                                           [](const PaidItem &item) { return item.timePayOnly(); });
        if (byTimes < t.shouldItemTimePayItems)
            return false;
    }
    return true;
}

bool BillMultiPay::HasBoundCard() const
{
    return m_totals.boundMoneyCard >= 1 || m_totals.boundCountCard >= 1 || m_totals.boundPackageCard >= 1;
}

// Only lines of the same mode clash, so one card may serve both a money-card line and a points
// line. Which id is compared depends on the mode: the time card for the two count modes, the money
// card otherwise.
bool BillMultiPay::IsCardUsedForMode(int index, int payMode, int card) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (i == index || m_lines.at(i).payMode != payMode)
            continue;
        const PayLine &other = m_lines.at(i);
        const int otherCard = (payMode == pmOldCountCard || payMode == pmCountSettle) ? other.timeCardID
                                                                                        : other.moneyCardID;
        if (otherCard == card)
            return true;
    }
    return false;
}

bool BillMultiPay::IsBeforeDiscountPayMode(int payMode) const
{
    return m_beforeDiscountModes.contains(payMode);
}

double BillMultiPay::TruncMoney(double value)
{
    return Money::trunc(value);
}

// Derives the remaining fields of a line from its payMoney, and so runs after each accepted change
// of amount. An incomplete line or one of mode 0 is left as it is, and OnLinePosted is not called
// for it.
void BillMultiPay::PostLine(PayLine &line)
{
    // Positive money completes a line by itself. A line paid in times may hold no money, which is
    // why TypeTimes sets payComplete before calling here.
    if (line.payMoney > 0)
        line.payComplete = true;
    if (!line.payComplete || line.payMode == 0)
        return;
    switch (line.payMode) {
    case pmMoneyCard:
        line.realMoney = line.payMoney;
        line.accountMoney = line.realMoney;
        break;
    // A points line takes no money from the card, hence accountMoney 0. centRate is money per
    // point: at 0.01, settling 5.00 costs 500 points. A rate of 0 gives 0 points instead of a
    // division by zero.
    case pmPoints:
        line.realMoney = line.payMoney;
        line.accountMoney = 0;
        // The card gives up the points worth the money the line settles.
        line.centDesc = m_totals.centRate > 0 ? line.payMoney / m_totals.centRate : 0;
        break;
    case pmOldCountCard:
    case pmCountSettle:
        break;
    default:
        line.realMoney = line.payMoney;
        line.accountMoney = line.payMoney;
    }
    line.addCent = 0;
    const int card = m_totals.boundMoneyCard > 0 ? m_totals.boundMoneyCard : m_totals.boundPackageCard;
    // The first argument is true here and false in BookLine. Here only the points figure is kept
    // for the line, with no detail id, so nothing from this call can be undone later.
    if (m_bookings && m_bookings->BooksPoints() && line.payMode != pmOldCountCard && card > 0) {
        double points = 0;
        m_bookings->AddPayPoints(true, line.payMode, card, line.payMoney, line.realMoney, points);
        line.addCent = points;
    }
    // A card id left from an earlier mode is dropped, so a line carries only the kind of card its
    // present mode uses.
    if (line.payMode != pmMoneyCard && line.payMode != pmPoints)
        line.moneyCardID = 0;
    if (line.payMode != pmOldCountCard && line.payMode != pmCountSettle)
        line.timeCardID = 0;
    if (OnLinePosted)
        OnLinePosted();
}

// Checks a typed amount against the rules of the line's mode and, if it is accepted, stores it and
// posts the line. Most refusals come back as a message in PayTyping; exceeding a member's credit
// limit throws instead. cashMoney holds what was typed and payMoney what it settles of the bill,
// and the two can differ for cash and for coupons taken at their value before discount.
PayTyping BillMultiPay::TypeAmount(int index, double typed)
{
    PayLine &line = m_lines[index];
    const int mode = line.payMode;
    const double most = LineMaxPayMoney(index);
    // A refused amount leaves the line settling what it settled before.
    const auto refuse = [&line](const QString &message) {
        line.cashMoney = line.payMoney;
        return PayTyping{false, message};
    };

    // NaN compares false with every limit below: it is refused before them.
    if (!Money::isValidAmount(typed))
        return PayTyping{false, Money::wrongAmountText()};
    if (mode != pmOldCountCard && mode != pmCountSettle && typed <= 0)
        return PayTyping{false, paytext::notPositive()};

    // Cash may exceed the unpaid money: 100 typed against 80 due keeps cashMoney 100 and payMoney
    // 80. Any excess stays out of payMoney, or the bill would count as overpaid.
    if (mode == pmCash) {
        line.cashMoney = typed;
        line.payMoney = typed >= most ? most : typed;
    } else if (mode == pmCoupon || mode == pmPresentMoney || isExtraMode(mode)) {
        double settles = typed;
        // A mode counted before discount settles in proportion to the discount. With 200 before
        // and 160 after it, a typed 50 settles 160 * 50 / 200 = 40.
        if (IsBeforeDiscountPayMode(mode) && m_totals.beforePreferentMoney > 0) {
            settles = m_totals.afterDiscountMoney * typed / m_totals.beforePreferentMoney;
            // A result within 0.01 of the limit is set to the limit. Otherwise 33.333 against
            // 33.33 would be refused as too much, and 33.327 would leave a fraction unpaid.
            if (qAbs(settles - most) < 0.01)
                settles = most;
        }
        if (settles > most) {
            line.cashMoney = 0;
            return PayTyping{false, mode == pmPresentMoney ? paytext::presentOverFace()
                                    : mode == pmCoupon     ? paytext::couponOverFace()
                                                           : paytext::otherOverFace()};
        }
        line.cashMoney = typed;
        line.payMoney = settles;
    } else if (mode == pmMemberCredit) {
        // An empty creditLimit means no limit is checked. With a surplus of 20 and a limit of 100,
        // up to 120 passes. The throw leaves the line unchanged.
        if (line.creditLimit && typed > line.creditSurplus + *line.creditLimit)
            throw Exception(paytext::creditShort());
        // Credit beyond the unpaid money would put more on the member's
        // account than the bill asks for.
        if (typed > most)
            return refuse(paytext::overUnpaid());
        line.cashMoney = typed;
        line.payMoney = typed;
    } else {
        if (mode == pmMoneyCard) {
            // Credit is added to a positive balance: 30 on the card and 20 of credit allow 50. A
            // balance of zero or below adds nothing, and the credit figure alone is the limit.
            const double available = line.cardSurplusMoney > 0 ? line.cardSurplusMoney + line.moneyCardCreditMoney
                                                                : line.moneyCardCreditMoney;
            if (typed > available)
                return refuse(paytext::cardShort());
        } else if (mode == pmPoints) {
            // The points' worth goes through TruncMoney here and in SetLineMoneyCard, so the
            // amount filled in automatically is never above what this check accepts.
            if (typed > TruncMoney(line.centSurplus * m_totals.centRate))
                return refuse(paytext::pointsShort());
        }
        if (typed > most)
            return refuse(paytext::overUnpaid());
        // This mode has to clear the whole rest of the bill. More than the rest was refused above,
        // so only typed == most gets past this point.
        if (mode == pmFreeOfCharge && typed < most) {
            line.cashMoney = 0;
            return PayTyping{false, paytext::freeMustClear()};
        }
        line.cashMoney = typed;
        line.payMoney = typed;
    }
    PostLine(line);
    return PayTyping{true, QString()};
}

// Sets the times an old count card pays. Nothing in the line changes until all three checks have
// passed.
PayTyping BillMultiPay::TypeTimes(int index, int typed)
{
    PayLine &line = m_lines[index];
    if (typed <= 0)
        return PayTyping{false, paytext::timesWrong()};
    if (typed > line.cardSurplusTime)
        return PayTyping{false, paytext::timesOverCard()};
    // The line must take exactly the times still due, counting its own back in. With 5 due and 2
    // on another line, only 3 is accepted, so one line cannot leave a remainder for a later one.
    if (typed != NonPayTimeOld() + line.payTimeOld)
        return PayTyping{false, paytext::timesNotDue()};
    line.payTimeOld = typed;
    line.payTime = typed;
    line.timeCardSurplusAfter = line.cardSurplusTime - typed;
    line.payComplete = true;
    PostLine(line);
    return PayTyping{true, QString()};
}

// Puts a card on a line and, with autoFill, as much money as the card and the unpaid rest allow.
// Card 0 is ignored. Both refusals are thrown before the line is touched, so a refused card leaves
// the earlier one in place.
void BillMultiPay::SetLineMoneyCard(int index, int card, bool autoFill)
{
    PayLine &line = m_lines[index];
    if (card == 0)
        return;
    if (card > 0 && IsCardUsedForMode(index, line.payMode, card))
        throw Exception(paytext::cardUsed());
    if (m_lookUp) {
        const std::optional<PayCardInfo> info = m_lookUp->CardInfo(card);
        if (!info)
            throw Exception(paytext::noMoneyCardInfo());
        line.moneyCardID = card;
        ApplyCardInfo(line, *info);
        // BookAll starts from these two totals when it works out what the package card holds after
        // the payment, so they have to follow the card looked up last.
        m_totals.bandCardMoney = line.cardSurplusMoney;
        m_totals.bandCardMoneyAccountMoney = line.cardSurplusMoney;
    }
    line.moneyCardID = card;
    if (!autoFill)
        return;
    const double most = LineMaxPayMoney(index);
    if (line.payMode == pmMoneyCard) {
        const double available = line.cardSurplusMoney > 0 ? line.cardSurplusMoney + line.moneyCardCreditMoney
                                                            : line.moneyCardCreditMoney;
        // The smaller of the two wins: 50 available against 80 due fills 50 and leaves 30 for
        // another line.
        line.payMoney = available >= most ? most : available;
    } else if (line.payMode == pmPoints) {
        const double value = TruncMoney(line.centSurplus * m_totals.centRate);
        line.payMoney = value >= most ? most : value;
    }
    line.cashMoney = line.payMoney;
    PostLine(line);
}

// ---- apply and reverse ----------------------------------------------------------

void BillMultiPay::ApplyPayments(int billId, const QString &billCode, bool reverse)
{
    // Does a whole settlement, or its reversal, in one call: check, give back the stored payment,
    // book, write, and take the bookings back if writing fails. Without a stored bill id or
    // without lines it does nothing.
    if (billId <= 0 || m_lines.isEmpty())
        return;
    if (reverse) {
        m_billCode = billCode;
        // The cancels are built from the stored rows, so the rows may be deleted only afterwards.
        CancelStoredPayment(billId);
        DeleteStoredPayment(billId);
        return;
    }
    // Checked before the stored payment goes: a bill that is not fully paid
    // must keep what it had, not end settled without pay rows.
    RefuseUnpayable();
    m_billCode = billCode;
    // This already deletes the old rows, so BookPayments finds none on this path and hadStored
    // stays false.
    RemoveStoredPayment(billId);
    BookPayments(billId, billCode);
    try {
        WriteBookedPayments(billId);
    } catch (...) {
        // TakeBackBookedPayments deals with its own exceptions, so current_exception is still the
        // write failure here. Its false result concerns only the wallet trade, and in that case
        // the message gets a second line about the money not given back.
        if (!TakeBackBookedPayments())
            throw Exception(failureText(std::current_exception()) + QLatin1Char('\n') + paytext::tradeNotGivenBack());
        throw;
    }
}

void BillMultiPay::RefuseUnpayable() const
{
    // This alone does not catch NaN: a comparison such as NaN > 0 is false, so an amount without a
    // value can look like nothing left to pay. The loop below therefore tests each line.
    if (!IsFullyPaid())
        throw Exception(paytext::notFullyPaid());
    // A pay row is never written without its amount: a line that holds no
    // amount stops the settlement before anything is booked.
    for (const PayLine &line : m_lines)
        if (!Money::isValidAmount(line.payMoney) || !Money::isValidAmount(line.cashMoney)
            || !Money::isValidAmount(line.payTime))
            throw Exception(Money::wrongAmountText());
}

void BillMultiPay::BookPayments(int billId, const QString &billCode)
{
    // Cleared before anything can fail, so a refused or failed booking leaves nothing for
    // WriteBookedPayments to store or for TakeBackBookedPayments to reverse.
    m_booked.reset();
    if (billId <= 0 || m_lines.isEmpty())
        return;
    // ApplyPayments has run this check already, but BookPayments can also be called by itself, and
    // the next steps move money.
    RefuseUnpayable();
    m_billCode = billCode;
    // A payment stored before (a bill set back to unsettled) gives its card
    // effects back first; its rows go when the new ones are written.
    Booked booked;
    booked.hadStored = CancelStoredBookings(billId);
    // The wallet is charged before any card. BookAll takes back its own single card bookings when
    // a line or the batch call fails, which leaves only the trade for the handler below.
    booked.tradeId = ChargeWholeBill(booked.tradeKind);
    try {
        BookAll(billCode, booked);
    } catch (...) {
        // The wallet charged the customer but the bill is not settled: the
        // money goes back, or the cashier hears that it did not.
        if (booked.tradeId > 0 && !GiveBackTrade(booked.tradeId, booked.tradeKind))
            throw Exception(failureText(std::current_exception()) + QLatin1Char('\n') + paytext::tradeNotGivenBack());
        throw;
    }
    // Set only after every booking has succeeded; from here on the charges wait for their pay
    // rows.
    m_booked = std::move(booked);
}

void BillMultiPay::WriteBookedPayments(int billId)
{
    // Stores what BookPayments left behind. m_booked is kept after the commit, so the bookings can
    // still be taken back if a later step of the caller fails. Call it once per booking, because a
    // second call would insert the rows again.
    if (!m_booked)
        return;
    {
        // Deleting the old rows, inserting the new ones and linking the trade succeed or fail
        // together. DeleteStoredRows and WriteRows open a DbTransaction of their own inside this
        // one, so the class has to allow nesting.
        DbTransaction tx(m_db);
        // Rows of an earlier payment of the bill, whose card effects
        // BookPayments gave back, give way to the new ones.
        if (m_booked->hadStored)
            DeleteStoredRows(billId);
        WriteRows(billId, m_booked->rows);
        if (m_booked->tradeId > 0)
            Required(m_trades).Link(m_booked->tradeId, billId);
        tx.commit();
    }
    // Told after the commit, because writing replaces the provisional entry ids of paid items by
    // stored ones.
    if (m_itemFrame && !m_paidItems.isEmpty())
        m_itemFrame->ItemPaysChanged();
}

bool BillMultiPay::TakeBackBookedPayments() noexcept
{
    if (!m_booked)
        return true;
    // Moved out and cleared before any undo starts, so a second call finds nothing and cannot give
    // the same money back twice.
    const Booked booked = std::move(*m_booked);
    m_booked.reset();
    UndoBookings(booked.undo);
    CancelBatch(booked.batch);
    // The result speaks for the wallet trade alone; card undos that fail are logged inside the two
    // calls above. No trade counts as success.
    return booked.tradeId <= 0 || GiveBackTrade(booked.tradeId, booked.tradeKind);
}

void BillMultiPay::CancelStoredPayment(int billId)
{
    // The cancels go under the bill's own code, by which a booking the
    // replay sent for it is told from another bill's of the same number.
    const QString code =
        m_db.scalar(QStringLiteral("select ifnull(vhrBillCode,'') from Sale_Bill where intID=?"), {billId}, QString()).toString();
    // The stored code replaces the one passed in. If the bill has no code or is not found, the
    // present m_billCode stays.
    if (!code.isEmpty())
        m_billCode = code;
    OfferTradeRefund(billId);
    CancelStoredBookings(billId);
}

void BillMultiPay::DeleteStoredPayment(int billId) { DeleteStoredRows(billId); }

// Charges the first wallet line that is enabled in m_settings and returns its trade id, or 0 if
// there is none. kind is set to 0 first, so the caller gets a defined value in each case.
int BillMultiPay::ChargeWholeBill(int &kind)
{
    kind = 0;
    const PayLine *whole = nullptr;
    for (const PayLine &line : std::as_const(m_lines)) {
        if ((m_settings.alipayWhole && line.payMode == kAlipayWholeMode)
            || (m_settings.weChatWhole && line.payMode == kWeChatPayWholeMode)) {
            whole = &line;
            break;
        }
    }
    // Written as !(x > 0) so that NaN is turned away along with zero and negative amounts.
    if (!whole || !(whole->payMoney > 0))
        return 0;
    kind = whole->payMode == kAlipayWholeMode ? 1 : 2;
    // The trades object is demanded only here, so a bill without a wallet line can be settled
    // without one attached.
    const int tradeId = Required(m_trades).Charge(kind, whole->payMoney, m_totals.beforePreferentMoney);
    if (tradeId <= 0)
        throw Exception(m_trades->NotChargedText(kind));
    return tradeId;
}

// Returns whether the trade was given back. It is noexcept because it runs inside handlers of
// another failure, and an exception leaving it there would hide that failure; the error is logged
// and reported as false.
bool BillMultiPay::GiveBackTrade(int tradeId, int kind) noexcept
{
    try {
        if (!m_trades)
            return false;
        m_trades->GiveBack(tradeId, kind);
        return true;
    } catch (const std::exception &) {
        // The trade stays paid in the trade list, where it is given back by
        // hand; the caller tells the cashier.
        const QString text = QStringLiteral("退还支付交易失败：交易ID %1：%2").arg(tradeId).arg(FailureLog::CurrentText());
        if (OnLog)
            OnLog(text);
        else
            FailureLog::Write(QStringLiteral("收银"), text);
        return false;
    }
}

void BillMultiPay::OfferTradeRefund(int billId)
{
    if (!m_trades)
        return;
    int kind = 0;
    // PaidTrade also fills kind, which picks the wording of the question. Without a paid trade
    // nobody is asked, and after a refusal the trade stays as it is while the caller goes on with
    // the card cancels.
    const int tradeId = m_trades->PaidTrade(billId, kind);
    if (tradeId <= 0 || !m_trades->Confirm(m_trades->VoidQuestion(kind)))
        return;
    // The void goes on whatever the give-back's outcome: its dialog tells
    // the cashier, and a trade not given back stays in the trade list.
    GiveBackTrade(tradeId, kind);
}

void BillMultiPay::BookAll(const QString &billCode, Booked &booked)
{
    // Works in three steps: book or collect each line, send the collected batch and read its
    // replies, then work out the package card's balances. The references point into booked, so the
    // replies written into the batch are still there when CancelBatch needs them.
    QList<StoredRow> &rows = booked.rows;
    QStringList &batch = booked.batch;
    QList<UndoEntry> &undo = booked.undo;
    try {
        for (const PayLine &line : std::as_const(m_lines)) {
            if (line.payMode == 0)
                continue;
            // The row holds a copy of the line. Amounts and detail ids learned while booking go
            // into this copy, and m_lines keeps what was entered.
            StoredRow row{line};
            BookLine(row, billCode, batch, undo);
            rows.append(row);
        }
    } catch (const Exception &e) {
        // Lines before the failing one may already be charged, so they are given back before the
        // error goes up with the general settlement text in front.
        UndoBookings(undo);
        throw Exception(paytext::settleFailed() + e.message());
    } catch (const std::exception &e) {
        UndoBookings(undo);
        throw Exception(paytext::settleFailed() + QString::fromUtf8(e.what()));
    }

    if (!batch.isEmpty()) {
        // One more entry, of Mode 3, asks for the points balance of the bill's card; the money
        // card comes before the package card. ReadBatchReplies takes the answer from its Value
        // field.
        const int card = m_totals.boundMoneyCard > 0 ? m_totals.boundMoneyCard : m_totals.boundPackageCard;
        if (card > 0) {
            QString request;
            setPayParam(request, QStringLiteral("ID"), QStringLiteral("0"));
            setPayParam(request, QStringLiteral("Mode"), QStringLiteral("3"));
            setPayParam(request, QStringLiteral("CardID"), payNumber(card));
            setPayParam(request, QStringLiteral("InfoCate"), QStringLiteral("centbalance"));
            batch.append(request);
        }
        try {
            // The call writes its replies, such as DetailID, into the same strings. m_bookings
            // cannot be null here, because entries are collected only when it exists and books by
            // batch.
            m_bookings->BatchCardPay(false, batch);
        } catch (...) {
            // The bookings made line by line before the batch stand alone
            // now: take them back so the failed settlement charges nothing.
            UndoBookings(undo);
            throw;
        }
        ReadBatchReplies(batch, rows);
    }

    if (m_totals.boundPackageCard > 0) {
        // Starts from the balances before payment and takes off what the package card gave. From
        // 500, a money-card line of 100 and a count settlement with 30 in balance leave a total of
        // 370 and money accounts of 400.
        double total = m_totals.bandCardMoney;
        double moneyAccounts = m_totals.bandCardMoneyAccountMoney;
        for (const StoredRow &row : std::as_const(rows)) {
            if (row.line.availableCardID != m_totals.boundPackageCard)
                continue;
            if (row.line.payMode == pmCountSettle)
                total -= row.line.cashMoney;
            if (row.line.payMode == pmMoneyCard) {
                total -= row.line.accountMoney;
                moneyAccounts -= row.line.accountMoney;
            }
        }
        for (StoredRow &row : rows) {
            // The other rows all get the balance after the whole payment, not a running one. A
            // pmPresentMoney row is left out because its own surplus came with the batch reply.
            if (row.line.payMode == pmPresentMoney)
                continue;
            row.bandCardSurplus = total;
            row.hasBandCardSurplus = true;
            row.line.moneyCardSurplusAfter = moneyAccounts;
            row.hasMoneyCardSurplus = true;
        }
    }
}

void BillMultiPay::BookLine(StoredRow &row, const QString &billCode, QStringList &batch, QList<UndoEntry> &undo)
{
    PayLine &line = row.line;
    // Books one line, or adds its entry to the batch. In both cases it leaves one undo entry, and
    // then it handles the points the line earns.
    const bool batched = m_bookings && m_bookings->BooksByBatch();
    const int mode = line.payMode;
    const int moneyOrPackage = line.moneyCardID > 0 ? line.moneyCardID : line.availableCardID;
    QString item;
    // Begins a batch entry of Mode 1. The line id goes in as ID, which is how ReadBatchReplies
    // finds the row a reply belongs to. cardKey differs because member credit is charged to a
    // MemberID, not a CardID.
    const auto startItem = [&item, &line](int card, const QString &cardKey) {
        item.clear();
        setPayParam(item, QStringLiteral("ID"), payNumber(line.id));
        setPayParam(item, QStringLiteral("Mode"), QStringLiteral("1"));
        setPayParam(item, QStringLiteral("PayMode"), payNumber(line.payMode));
        setPayParam(item, cardKey, payNumber(card));
    };
    // The detail ids start at 0 and the package items empty, and UndoBookings skips such values.
    // Entries of cash lines and of batched lines are therefore harmless in the undo list.
    UndoEntry entry{mode, 0, line.payMoney, line.payTimeOld, 0, 0, {}};
    // Takes the booking key right after the charge, before the points booking further down makes
    // another key the last one. The undo entry and the row both need it, one for an undo now and
    // one for a later cancel from storage.
    const auto booked = [&](int detailId) {
        line.cardDetailID = detailId;
        entry.cardDetailID = detailId;
        entry.bookingKey = m_bookings->LastBookingKey();
        row.bookingKey = entry.bookingKey;
    };

    switch (mode) {
    case pmMoneyCard:
        if (moneyOrPackage <= 0)
            break;
        if (batched) {
            startItem(moneyOrPackage, QStringLiteral("CardID"));
            setPayParam(item, QStringLiteral("PayMoney"), payNumber(line.payMoney));
            batch.append(item);
        } else {
            double real = 0;
            entry.card = moneyOrPackage;
            booked(requireBookings(m_bookings).PayByMoneyCard(false, moneyOrPackage, line.payMoney, real));
            line.realMoney = real;
            line.accountMoney = line.payMoney;
            // Without a batch reply the balance is calculated: 100 on the card less 30 paid leaves
            // 70.
            line.moneyCardSurplusAfter = RoundMoney(line.cardSurplusMoney - line.payMoney);
            row.hasMoneyCardSurplus = true;
        }
        break;
    case pmPoints:
        if (moneyOrPackage <= 0)
            break;
        if (batched) {
            startItem(moneyOrPackage, QStringLiteral("CardID"));
            setPayParam(item, QStringLiteral("CentDesc"), payNumber(line.centDesc));
            setPayParam(item, QStringLiteral("PayMoney"), payNumber(line.payMoney));
            batch.append(item);
        } else {
            // The card is charged centDesc points, as worked out in PostLine, and not money. Here
            // the available card comes before the money card, the reverse of the order in
            // moneyOrPackage.
            const int card = line.availableCardID > 0 ? line.availableCardID : line.moneyCardID;
            entry.card = card;
            booked(requireBookings(m_bookings).PayByPoints(false, card, line.centDesc));
            line.realMoney = line.payMoney;
            line.accountMoney = 0;
        }
        break;
    // Charged at once even when the other lines go by batch. That is one reason why BookAll runs
    // UndoBookings when the batch call fails; StoredCancels keeps this mode out of the batch too.
    case pmOldCountCard: {
        double real = 0;
        entry.card = line.timeCardID;
        booked(requireBookings(m_bookings).PayByTimeCard(false, line.timeCardID, 0, line.payTimeOld, real));
        line.realMoney = real;
        line.accountMoney = real;
        break;
    }
    case pmBankCard:
        // WriteRows then stores null for real and account money, which sets an unknown value apart
        // from a zero.
        row.realEmpty = true;
        break;
    case pmCountSettle: {
        const int card = line.availableCardID;
        // The paid items of this line travel as one joined PayTimeSet in a batch entry, whose
        // amounts arrive with the reply. Otherwise PayPackageItems writes its replies into the
        // items, and their sums are taken at once.
        QStringList items = CountSettleItems(line.id);
        if (batched) {
            startItem(card, QStringLiteral("CardID"));
            setPayParam(item, QStringLiteral("BillCode"), billCode);
            setPayParam(item, QStringLiteral("PayTimeSet"), payparam::joinLines(items));
            batch.append(item);
            break;
        }
        if (!m_bookings || !m_bookings->PayPackageItems(false, card, billCode, items))
            throw Exception(paytext::countSettleNoDetails());
        // Logged before the replies are read: a reply that cannot be taken
        // in must still see these details taken back.
        entry.packageItems = items;
        entry.card = card;
        StoredRowSums sums;
        ReadCountSettleReplies(sums, items, true);
        line.realMoney = sums.fund;
        line.accountMoney = sums.account;
        line.cashMoney = sums.inBalance;
        break;
    }
    case pmMemberCredit:
        if (batched) {
            startItem(line.creditMemberID, QStringLiteral("MemberID"));
            setPayParam(item, QStringLiteral("PayMoney"), payNumber(line.payMoney));
            batch.append(item);
        } else {
            double real = 0;
            entry.card = line.creditMemberID;
            booked(requireBookings(m_bookings).PayByMemberCredit(false, line.creditMemberID, line.payMoney, real));
        }
        row.realEmpty = true;
        break;
    case pmPresentMoney:
        // This mode can be charged only through the batch. When it counts before discount, the
        // card gives the typed value and not the discounted share: a typed 50 that settles 40
        // takes 50.
        if (!batched)
            throw Exception(paytext::presentOnlyBatch());
        startItem(line.availableCardID, QStringLiteral("CardID"));
        setPayParam(item, QStringLiteral("PayMoney"),
                    payNumber(IsBeforeDiscountPayMode(pmPresentMoney) ? line.cashMoney : line.payMoney));
        batch.append(item);
        line.realMoney = line.payMoney;
        break;
    default:
        line.realMoney = line.payMoney;
    }
    // Logged as soon as the card is charged, so a failure of the points
    // booking below still takes the charge back.
    undo.append(entry);

    // Points go to the bill's card, the money card first, whatever card paid the line. Without a
    // card or without points booking the line is finished here.
    const int pointsCard = m_totals.boundMoneyCard > 0 ? m_totals.boundMoneyCard : m_totals.boundPackageCard;
    if (!m_bookings || !m_bookings->BooksPoints() || pointsCard <= 0)
        return;
    // Points join the batch only on a bill with a package card and no money card. Otherwise they
    // are booked at once below, even in batch mode, and StoredCancels has to make the same
    // distinction.
    if (batched && m_totals.boundPackageCard > 0 && m_totals.boundMoneyCard <= 0) {
        QString points;
        setPayParam(points, QStringLiteral("ID"), payNumber(line.id));
        setPayParam(points, QStringLiteral("Mode"), QStringLiteral("2"));
        setPayParam(points, QStringLiteral("PayMode"), payNumber(mode));
        setPayParam(points, QStringLiteral("CardID"), payNumber(pointsCard));
        setPayParam(points, QStringLiteral("PayMoney"), payNumber(line.payMoney));
        setPayParam(points, QStringLiteral("RealMoney"), payNumber(line.realMoney));
        setPayParam(points, QStringLiteral("AccountMoney"), payNumber(line.accountMoney));
        batch.append(points);
        return;
    }
    double points = 0;
    const int detailId = m_bookings->AddPayPoints(false, mode, pointsCard, line.payMoney, line.realMoney, points);
    line.addCent = points > 0 ? points : 0;
    // Points earned offline are minus their queued call, kept like a server id.
    row.addCentDetailID = detailId;
    row.addCentBookingKey = detailId != 0 ? m_bookings->LastBookingKey() : QString();
    // last() is the entry appended just above for this same line, so one undo entry covers the
    // charge and its points.
    undo.last().addCentDetailID = row.addCentDetailID;
    undo.last().addCentBookingKey = row.addCentBookingKey;
    undo.last().addCent = line.addCent;
    undo.last().pointsCard = pointsCard;
}

void BillMultiPay::logUndoFailed(const QString &what, int card, double amount, int detailId,
                                 const std::exception_ptr &failure) noexcept
{
    // This runs inside handlers of noexcept functions, where an exception thrown by OnLog would
    // end the program, so it is caught here.
    try {
        if (OnLog)
            OnLog(QStringLiteral("%1失败，留待下次启动时处理：卡ID %2，金额 %3，明细 %4：%5")
                      .arg(what)
                      .arg(card)
                      .arg(payNumber(amount))
                      .arg(detailId)
                      .arg(failureText(failure)));
    } catch (...) {
        // The module's log failed: the program's own failure log is the last
        // resort; the journal still holds the booking.
        FailureLog::WriteCurrent(what + QStringLiteral("失败"));
    }
}

void BillMultiPay::UndoBookings(const QList<UndoEntry> &undo) noexcept
{
    // One refused undo must not keep the others from running; each one that
    // fails is logged and stays in the settlement's journal.
    for (const UndoEntry &entry : undo) {
        // A charge, its points and its package items each have a try of their own, since one line
        // can hold more than one of them. The test is for non-zero, not positive, because offline
        // bookings have negative ids.
        try {
            if (m_bookings && entry.cardDetailID != 0)
                m_bookings->UndoCardPay(entry.payMode, entry.cardDetailID, entry.payMoney, entry.payTime, entry.bookingKey);
        } catch (...) {
            logUndoFailed(QStringLiteral("撤销卡支付"), entry.card, entry.payMoney, entry.cardDetailID,
                          std::current_exception());
        }
        try {
            if (m_bookings && entry.addCentDetailID != 0)
                m_bookings->UndoPayPoints(entry.addCentDetailID, entry.addCent, entry.addCentBookingKey);
        } catch (...) {
            logUndoFailed(QStringLiteral("撤销赠送积分"), entry.pointsCard, entry.addCent, entry.addCentDetailID,
                          std::current_exception());
        }
        try {
            if (m_bookings && !entry.packageItems.isEmpty())
                m_bookings->UndoPackageItems(entry.packageItems);
        } catch (...) {
            logUndoFailed(QStringLiteral("撤销套餐项目支付"), entry.card, entry.payMoney, 0, std::current_exception());
        }
    }
}

// Builds the cancels from the replies in the batch, as no pay rows can be relied on yet. An entry
// with DetailID 57 becomes a cancel with CardDetailID 57. Entries whose detail id is 0 booked
// nothing, and the balance request has nothing to cancel, so both are left out.
void BillMultiPay::CancelBatch(const QStringList &batch) noexcept
{
    if (!m_bookings)
        return;
    QStringList cancel;
    QStringList packageDetails;
    for (const QString &item : batch) {
        const QString mode = payParam(item, QStringLiteral("Mode"));
        if (mode == QLatin1String("1") && payParam(item, QStringLiteral("PayMode")).toInt() == pmCountSettle) {
            // No stored row exists yet to find these by, so they go by
            // their own account details.
            packageDetails << payparam::splitLines(payParam(item, QStringLiteral("PayTimeSet")));
            continue;
        }
        QString undoItem;
        if (mode == QLatin1String("1") && payParam(item, QStringLiteral("DetailID")).toInt() != 0) {
            setPayParam(undoItem, QStringLiteral("Mode"), QStringLiteral("1"));
            setPayParam(undoItem, QStringLiteral("PayMode"), payParam(item, QStringLiteral("PayMode")));
            setPayParam(undoItem, QStringLiteral("CardDetailID"), payParam(item, QStringLiteral("DetailID")));
        } else if (mode == QLatin1String("2") && payParam(item, QStringLiteral("AddCentDetailID")).toInt() != 0) {
            setPayParam(undoItem, QStringLiteral("Mode"), QStringLiteral("2"));
            setPayParam(undoItem, QStringLiteral("PayMode"), payParam(item, QStringLiteral("PayMode")));
            setPayParam(undoItem, QStringLiteral("AddCentDetailID"), payParam(item, QStringLiteral("AddCentDetailID")));
        } else {
            continue;
        }
        if (const QString key = payParam(item, QStringLiteral("BookingKey")); !key.isEmpty())
            setPayParam(undoItem, QStringLiteral("BookingKey"), key);
        cancel.append(undoItem);
    }
    // The write failure is what the cashier must see; a cancel that fails
    // is logged item by item and stays in the settlement's journal.
    const auto logItems = [this, &batch](const QString &what, bool packages) {
        // The lambda has to be called inside a catch block, because it takes the failure from
        // there. One call cancels many entries and does not say which one failed, so each entry of
        // the chosen kind is logged.
        const std::exception_ptr failure = std::current_exception();
        for (const QString &item : batch) {
            const QString mode = payParam(item, QStringLiteral("Mode"));
            if (mode != QLatin1String("1") && mode != QLatin1String("2"))
                continue;
            const bool package = mode == QLatin1String("1")
                                 && payParam(item, QStringLiteral("PayMode")).toInt() == pmCountSettle;
            const int detail =
                payParam(item, mode == QLatin1String("2") ? QStringLiteral("AddCentDetailID") : QStringLiteral("DetailID"))
                    .toInt();
            if (package != packages || (!packages && detail == 0))
                continue;
            // A member-credit entry has no CardID; its MemberID is logged in that place.
            const QString card = payParam(item, QStringLiteral("CardID"));
            logUndoFailed(what, (card.isEmpty() ? payParam(item, QStringLiteral("MemberID")) : card).toInt(),
                          payParam(item, QStringLiteral("PayMoney")).toDouble(), detail, failure);
        }
    };
    // Package items and the other entries are cancelled in separate tries, so a failure of the
    // first does not keep the second from running.
    try {
        if (!packageDetails.isEmpty())
            m_bookings->UndoPackageItems(packageDetails);
    } catch (...) {
        logItems(QStringLiteral("撤销套餐项目支付"), true);
    }
    if (cancel.isEmpty())
        return;
    try {
        m_bookings->BatchCardPayCancel(cancel);
    } catch (...) {
        logItems(QStringLiteral("取消批量卡支付"), false);
    }
}

// The key a booking the server made carries. One the shop's mirror answered
// while the server was out of reach (a detail id below 0) is booked on the
// server later by the mirror's replay, which sends no key: its cancel names
// none either.
QString BillMultiPay::keyOfBooking(const QString &item, int detailId)
{
    return detailId > 0 ? payParam(item, QStringLiteral("BookingKey")) : QString();
}

void BillMultiPay::ReadBatchReplies(const QStringList &batch, QList<StoredRow> &rows)
{
    // The balance entry stands last in the batch, yet each row needs its value, so it is looked up
    // in a pass of its own first.
    double pointsBalance = 0;
    for (const QString &item : batch) {
        if (payParam(item, QStringLiteral("Mode")) == QLatin1String("3")
            && payParam(item, QStringLiteral("InfoCate")).compare(QLatin1String("centbalance"), Qt::CaseInsensitive)
                   == 0)
            pointsBalance = payParam(item, QStringLiteral("Value")).toDouble();
    }
    for (const QString &item : batch) {
        const QString mode = payParam(item, QStringLiteral("Mode"));
        const int lineId = payParam(item, QStringLiteral("ID")).toInt();
        // A line can have two entries with the same ID, a payment of Mode 1 and points of Mode 2,
        // and both are merged into one row. An empty Mode is read as a payment.
        for (StoredRow &row : rows) {
            if (row.line.id != lineId)
                continue;
            PayLine &line = row.line;
            if ((mode.isEmpty() || mode == QLatin1String("1")) && line.payMode == pmCountSettle) {
                StoredRowSums sums;
                ReadCountSettleReplies(sums, payparam::splitLines(payParam(item, QStringLiteral("PayTimeSet"))), true);
                line.realMoney = sums.fund;
                line.accountMoney = sums.account;
                line.cashMoney = sums.inBalance;
                line.centSurplusAfter = pointsBalance;
            } else if (mode.isEmpty() || mode == QLatin1String("1")) {
                line.cardDetailID = payParam(item, QStringLiteral("DetailID")).toInt();
                row.bookingKey = keyOfBooking(item, line.cardDetailID);
                line.realMoney = payParam(item, QStringLiteral("RealMoney")).toDouble();
                line.accountMoney = payParam(item, QStringLiteral("AccountMoney")).toDouble();
                line.centSurplusAfter = pointsBalance;
                const QString surplus = payParam(item, QStringLiteral("MoneySurplus"));
                if (line.payMode == pmPresentMoney) {
                    line.moneyCardSurplusAfter = surplus.toDouble();
                    row.hasMoneyCardSurplus = true;
                } else if (line.payMode == pmMoneyCard) {
                    // The server's balance when it sends one, else what the
                    // card held less what this line took.
                    line.moneyCardSurplusAfter =
                        surplus.isEmpty() ? RoundMoney(line.cardSurplusMoney - line.accountMoney) : surplus.toDouble();
                    row.hasMoneyCardSurplus = true;
                }
            } else if (mode == QLatin1String("2")) {
                const double addCent = payParam(item, QStringLiteral("AddCent")).toDouble();
                if (addCent > 0)
                    line.addCent = addCent;
                const int detailId = payParam(item, QStringLiteral("AddCentDetailID")).toInt();
                if (detailId != 0) {
                    row.addCentDetailID = detailId;
                    row.addCentBookingKey = keyOfBooking(item, detailId);
                }
                line.centSurplusAfter = pointsBalance;
            }
        }
    }
}

void BillMultiPay::WriteRows(int billId, QList<StoredRow> &rows)
{
    DbTransaction tx(m_db);
    // One time is taken for all rows, so the lines of a payment share the same dtmPayTime.
    const QDateTime now = m_now();
    for (StoredRow &row : rows) {
        const PayLine &line = row.line;
        const int mode = line.payMode;
        if (!Money::isValidAmount(line.payMoney))
            throw Exception(Money::wrongAmountText());
        // Picks the card the line was charged to by its mode. Modes without a card keep 0, which
        // is stored as null. StoredCancels reads this column back.
        int cardId = 0;
        if (mode == pmMoneyCard || mode == pmPoints)
            cardId = line.moneyCardID > 0 ? line.moneyCardID : line.availableCardID;
        else if (mode == pmOldCountCard)
            cardId = line.timeCardID;
        else if (mode == pmCountSettle || mode == pmPresentMoney)
            cardId = line.availableCardID;
        else if (mode == pmMemberCredit)
            cardId = line.creditMemberID;
        // decCashMoney is filled only for modes where it can differ from decPayMoney, such as cash
        // of 100 settling 80. For pmCountSettle it holds the part of the account money that came
        // from the balance.
        const bool keepsTyped = mode == pmCash || mode == pmCoupon || mode == pmPresentMoney || mode == pmCountSettle
                                || (isExtraMode(mode) && IsBeforeDiscountPayMode(mode));
        // The exchange rate 100 is written in the SQL itself, so 24 values are bound for 25
        // columns, and their order must follow the column list. decBandCardSurplus is more than a
        // figure: StoredCancels takes a non-null value as the sign of a package-card bill.
        m_db.exec(QStringLiteral(
                      "insert into Sale_BillPayDetails (intTempID, intBillID, intType, dtmPayTime, intPayMode, "
                      "decPayMoney, decPayTime, decCentDesc, intCardDetailID, decExchangeRate, vhrCardNo, "
                      "vhrMemberName, decMoneyCardSurplus, decCardCentSurplus, decCashMoney, intPayTime, "
                      "intCorrItemID, intCardID, intTimeCardSurplus, decCentExchangeRate, decRealMoney, "
                      "decAccountMoney, decAddCent, intAddCentDetailID, decBandCardSurplus) "
                      "values (?,?,?,?,?,?,?,?,?,100,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {line.id, billId, int(bcSaleBill), now, mode, line.payMoney, line.payTime, line.centDesc,
                   nonZeroOrNull(line.cardDetailID), line.cardNo, line.memberName,
                   row.hasMoneyCardSurplus   ? QVariant(line.moneyCardSurplusAfter)
                   : mode == pmMemberCredit ? QVariant(RoundMoney(line.creditSurplus - line.payMoney))
                                            : QVariant(),
                   line.centSurplusAfter, keepsTyped ? QVariant(line.cashMoney) : QVariant(),
                   mode == pmOldCountCard ? QVariant(line.payTimeOld) : QVariant(),
                   mode == pmOldCountCard ? QVariant(line.corrItemID) : QVariant(),
                   cardId > 0 ? QVariant(cardId) : QVariant(),
                   mode == pmOldCountCard ? QVariant(line.timeCardSurplusAfter) : QVariant(),
                   mode == pmPoints ? QVariant(m_totals.centRate) : QVariant(),
                   row.realEmpty ? QVariant() : QVariant(line.realMoney),
                   row.realEmpty ? QVariant() : QVariant(line.accountMoney), line.addCent,
                   row.addCentDetailID != 0 ? QVariant(row.addCentDetailID) : QVariant(),
                   row.hasBandCardSurplus ? QVariant(row.bandCardSurplus) : QVariant()});
        // Read before the next statement runs, because the item rows inserted later would change
        // the last id.
        const int payDetailId = int(m_db.lastInsertId());
        if (!row.bookingKey.isEmpty() || !row.addCentBookingKey.isEmpty())
            m_db.exec(QStringLiteral("update Sale_BillPayDetails set vhrBookingKey=?, vhrAddCentBookingKey=? where intID=?"),
                      {row.bookingKey.isEmpty() ? QVariant() : QVariant(row.bookingKey),
                       row.addCentBookingKey.isEmpty() ? QVariant() : QVariant(row.addCentBookingKey), payDetailId});
        if (mode == pmCountSettle)
            WriteItemRows(payDetailId, line.id);
    }
    tx.commit();
}

// Links the paid items of one line to its stored pay row. PaidItem::payDetailID holds the line's
// id in memory, while payDetailId is the database id just created; the two must not be mixed up.
void BillMultiPay::WriteItemRows(int payDetailId, int lineId)
{
    if (!m_itemFrame)
        return;
    for (PaidItem &item : m_paidItems) {
        if (item.payDetailID != lineId)
            continue;
        const std::optional<int> resolved = m_itemFrame->ResolveEntryID(item.itemDetailID);
        // A frame that keeps no entries keeps no item rows either.
        if (!resolved)
            return;
        const int entryId = *resolved;
        m_db.exec(QStringLiteral("insert into Sale_PayItemTimeDetails (intPayDetailID, intSaleEntryID, decPayMoney, "
                                 "decTime, decFundMoney, decAccountMoney, decTimeSurplus, decMoneySurplus, "
                                 "intAccountDetailID, intAccountCate) values (?,?,?,?,?,?,?,?,?,?)"),
                  {payDetailId, entryId, item.payMoney, item.payTime, item.fundMoney, item.accountMoney,
                   item.timeSurplus, item.moneySurplus, nonZeroOrNull(item.accountDetailID), item.accountCate});
        if (!item.bookingKey.isEmpty())
            m_db.exec(QStringLiteral("update Sale_PayItemTimeDetails set vhrBookingKey=? where intID=?"),
                      {item.bookingKey, m_db.lastInsertId()});
        // The item was paid before it was stored: from now on it is known
        // by its stored entry.
        if (item.itemDetailID < 0)
            item.itemDetailID = entryId;
    }
}

// Makes one parameter string per paid item of the line. ID is the paid item's own id, not the
// line's, and ReadCountSettleReplies uses it to bring each reply back to its item.
QStringList BillMultiPay::CountSettleItems(int lineId) const
{
    QStringList items;
    for (const PaidItem &paid : m_paidItems) {
        if (paid.payDetailID != lineId)
            continue;
        QString entry;
        setPayParam(entry, QStringLiteral("ID"), payNumber(paid.id));
        setPayParam(entry, QStringLiteral("AccountID"), payNumber(paid.accountID));
        setPayParam(entry, QStringLiteral("Time"), payNumber(paid.payTime));
        setPayParam(entry, QStringLiteral("Money"), payNumber(paid.payMoney));
        items.append(entry);
    }
    return items;
}

// Adds up the replies and, if asked, copies them into m_paidItems. Two replies with account money
// 30 and 20, only the first marked InBalance, give account 50 and inBalance 30.
void BillMultiPay::ReadCountSettleReplies(StoredRowSums &sums, const QStringList &items, bool updatePaidItems)
{
    for (const QString &entry : items) {
        const double fund = payparam::getNumber(entry, QStringLiteral("FundMoney"));
        const double account = payparam::getNumber(entry, QStringLiteral("AccountMoney"));
        sums.fund += fund;
        sums.account += account;
        if (payParam(entry, QStringLiteral("InBalance")).toInt() != 0)
            sums.inBalance += account;
        if (!updatePaidItems)
            continue;
        const int id = payParam(entry, QStringLiteral("ID")).toInt();
        for (PaidItem &paid : m_paidItems) {
            if (paid.id != id)
                continue;
            paid.accountDetailID = payParam(entry, QStringLiteral("DetailID")).toInt();
            paid.bookingKey = keyOfBooking(entry, paid.accountDetailID);
            paid.accountCate = payParam(entry, QStringLiteral("AccountCate")).toInt();
            paid.fundMoney = fund;
            paid.accountMoney = account;
            // Time and the two surplus fields are optional in a reply. A missing one keeps the
            // item's present value, where reading it as a number would overwrite that value.
            if (!payParam(entry, QStringLiteral("Time")).isEmpty())
                paid.payTime = payparam::getNumber(entry, QStringLiteral("Time"));
            if (!payParam(entry, QStringLiteral("TimeSurplus")).isEmpty())
                paid.timeSurplus = payparam::getNumber(entry, QStringLiteral("TimeSurplus"));
            if (!payParam(entry, QStringLiteral("MoneySurplus")).isEmpty())
                paid.moneySurplus = payparam::getNumber(entry, QStringLiteral("MoneySurplus"));
        }
    }
}

void BillMultiPay::RemoveStoredPayment(int billId)
{
    // Cancels come first because they are read from the rows deleted next. If a cancel throws, the
    // rows are still there.
    CancelStoredBookings(billId);
    DeleteStoredRows(billId);
}

// Reads the stored pay rows and describes what has to be cancelled, without cancelling anything.
// One row can give two entries, its payment and the points it earned. An empty batchItem marks an
// entry that must be cancelled by a call of its own. anyRow also reports rows that need no cancel,
// such as cash.
QList<BillMultiPay::StoredCancel> BillMultiPay::StoredCancels(int billId, bool *anyRow)
{
    if (anyRow)
        *anyRow = false;
    QList<StoredCancel> cancels;
    const bool batched = m_bookings && m_bookings->BooksByBatch();
    const QList<QSqlRecord> rows =
        m_db.records(QStringLiteral("select intID, intPayMode, ifnull(intCardDetailID,0), ifnull(intPayTime,0), "
                                    "ifnull(intAddCentDetailID,0), ifnull(decPayMoney,0), ifnull(decAddCent,0), "
                                    "decBandCardSurplus is not null, ifnull(intCardID,0), ifnull(decCentDesc,0), "
                                    "ifnull(vhrBookingKey,''), ifnull(vhrAddCentBookingKey,'') "
                                    "from Sale_BillPayDetails where intBillID=? and intType=? order by intID"),
                     {billId, int(bcSaleBill)});
    // The card the bill's points went to, asked only when a line earned any.
    std::optional<int> billCard;
    // The values are read by position, so a column added to the select has to go at the end or the
    // indexes below must move with it.
    for (const QSqlRecord &q : rows) {
        if (anyRow)
            *anyRow = true;
        const int id = q.value(0).toInt(), mode = q.value(1).toInt(), cardDetailId = q.value(2).toInt();
        const int payTime = q.value(3).toInt(), addCentDetailId = q.value(4).toInt();
        const double payMoney = q.value(5).toDouble(), addCent = q.value(6).toDouble();
        const bool packageBill = q.value(7).toBool();
        const int card = q.value(8).toInt();
        StoredCancel c{mode, 0, false, card, payMoney, payMoney, payTime, {}};
        if (mode == pmCountSettle) {
            // The pay row's own id serves as the detail id here, because the account details of a
            // count settlement are held in its item rows.
            c.detailId = id;
            if (batched) {
                setPayParam(c.batchItem, QStringLiteral("Mode"), QStringLiteral("1"));
                setPayParam(c.batchItem, QStringLiteral("PayMode"), payNumber(mode));
                setPayParam(c.batchItem, QStringLiteral("PayDetailID"), payNumber(id));
            }
            cancels.append(c);
        } else if (cardDetailId != 0 && (mode == pmMoneyCard || mode == pmPoints || mode == pmMemberCredit
                                        || mode == pmPresentMoney || mode == pmOldCountCard)) {
            // Only a line that charged a card holds a detail to take back;
            // cash, bank card and the other modes touch no account.
            c.detailId = cardDetailId;
            c.bookingKey = q.value(10).toString();
            // For points, amount becomes the number of points given up while money stays the sum
            // settled, for example 500 points against 5.00.
            if (mode == pmPoints)
                c.amount = q.value(9).toDouble();
            if (batched && mode != pmOldCountCard) {
                setPayParam(c.batchItem, QStringLiteral("Mode"), QStringLiteral("1"));
                setPayParam(c.batchItem, QStringLiteral("PayMode"), payNumber(mode));
                setPayParam(c.batchItem, QStringLiteral("CardDetailID"), payNumber(cardDetailId));
                if (const QString key = q.value(10).toString(); !key.isEmpty())
                    setPayParam(c.batchItem, QStringLiteral("BookingKey"), key);
            }
            cancels.append(c);
        }
        if (addCentDetailId != 0) {
            // Points go to the bill's card, whatever paid the line.
            if (!billCard)
                billCard = m_db.scalar(QStringLiteral("select ifnull(intCardID,0) from Sale_Bill where intID=?"), {billId}, 0)
                               .toInt();
            // The bill's card is preferred, and the card of the line is used only if the bill has
            // none.
            StoredCancel points{mode, addCentDetailId, true, *billCard > 0 ? *billCard : card, addCent, addCent, 0, {},
                                q.value(11).toString()};
            // Points earned on a money-card bill were booked one by one, not
            // in the batch: the batch undo would not find them.
            if (batched && packageBill) {
                setPayParam(points.batchItem, QStringLiteral("Mode"), QStringLiteral("2"));
                setPayParam(points.batchItem, QStringLiteral("PayMode"), payNumber(mode));
                setPayParam(points.batchItem, QStringLiteral("AddCentDetailID"), payNumber(addCentDetailId));
                if (const QString key = q.value(11).toString(); !key.isEmpty())
                    setPayParam(points.batchItem, QStringLiteral("BookingKey"), key);
            }
            cancels.append(points);
        }
    }
    return cancels;
}

// Cancels the stored bookings and returns whether the bill had any pay row, so that BookPayments
// knows there are old rows to delete even after a cash payment. Single cancels go out during the
// loop and the batch after it. Unlike UndoBookings, it lets a failure through, which stops the
// caller before it deletes the rows.
bool BillMultiPay::CancelStoredBookings(int billId)
{
    QStringList batch;
    bool anyRow = false;
    const QList<StoredCancel> cancels = StoredCancels(billId, &anyRow);
    for (const StoredCancel &c : cancels) {
        if (!c.batchItem.isEmpty())
            batch.append(c.batchItem);
        else if (c.earned && m_bookings)
            m_bookings->UndoPayPoints(c.detailId, c.money, c.bookingKey);
        else if (!c.earned && m_bookings)
            m_bookings->UndoCardPay(c.payMode, c.detailId, c.money, c.payTime, c.bookingKey);
    }
    // Before any item row goes: the receiver reads the count items of each
    // count-settle row from them.
    if (!batch.isEmpty())
        m_bookings->BatchCardPayCancel(batch);
    return anyRow;
}

void BillMultiPay::DeleteStoredRows(int billId)
{
    // The item rows go first, since the subselect finds them through the pay rows deleted next.
    // The transaction keeps both tables in step, and the intType condition leaves rows of other
    // types with the same bill id alone.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from Sale_PayItemTimeDetails where intPayDetailID in "
                             "(select intID from Sale_BillPayDetails where intBillID=? and intType=?)"),
              {billId, int(bcSaleBill)});
    m_db.exec(QStringLiteral("delete from Sale_BillPayDetails where intBillID=? and intType=?"),
              {billId, int(bcSaleBill)});
    tx.commit();
}

} // namespace quellix
