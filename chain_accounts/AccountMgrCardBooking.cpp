/*
 * Forwards the member area's bookings to Tdm_AccountMgr, adapting arguments and the booking key.
 * Calls that have a key parameter get it directly; for the others a BookingKey object holds it
 * while the call runs. Deposits and withdrawals on a card also mark a keyed booking as journaled
 * by the caller.
 */
#include "AccountMgrCardBooking.h"

#include "Tdm_AccountMgr.h"

#include <optional>

namespace quellix {

int AccountMgrCardBooking::MemberCreditConsume(int memberId, const QString &billCode, double money,
                                               const QString &bookingKey)
{
    // Needed only as an argument of the call below; its value is not passed on to the caller.
    double fundMoney = 0;
    // Must be a named local: it lives until the call has returned, whereas a temporary would be
    // gone before the call began.
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.MemberCreditConsume(memberId, billCode, money, false, fundMoney);
}

void AccountMgrCardBooking::MemberCreditConsumeCancel(int detailId, const QString &bookingKey)
{
    m_accounts.MemberCreditConsumeCancel(detailId, bookingKey);
}

void AccountMgrCardBooking::AccountsFund(int cardId, const QString &billCode, QStringList &lines, const QString &bookingKey,
                                         bool findOnly)
{
    // A keyed deposit's unknown outcome is the caller's journal's to ask
    // after: no repair row of the card accounts beside it.
    std::optional<Tdm_AccountMgr::JournaledByCaller> journaled;
    // Without a key the object is not created, and the card accounts keep their own handling of
    // unknown outcomes.
    if (!bookingKey.isEmpty())
        journaled.emplace(m_accounts);
    m_accounts.AccountsFund(cardId, billCode, lines, bookingKey, findOnly);
}

int AccountMgrCardBooking::MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                                            const QString &bookingKey, bool findOnly)
{
    std::optional<Tdm_AccountMgr::JournaledByCaller> journaled;
    if (!bookingKey.isEmpty())
        journaled.emplace(m_accounts);
    return m_accounts.MoneyAccountFund(cardId, billCode, accountMoney, paidMoney, bookingKey, findOnly);
}

int AccountMgrCardBooking::MoneyAccountWithdrawal(int cardId, const QString &billCode, double money,
                                                  const QString &bookingKey, bool findOnly)
{
    std::optional<Tdm_AccountMgr::JournaledByCaller> journaled;
    if (!bookingKey.isEmpty())
        journaled.emplace(m_accounts);
    return m_accounts.MoneyAccountWithdrawal(cardId, billCode, money, bookingKey, findOnly);
}

// The card id is not needed, since the detail ids say what to void.
void AccountMgrCardBooking::CancelPackageFund(int, const QList<int> &detailIds, const QString &bookingKey)
{
    // A package deposit is taken back by voiding the details it booked.
    m_accounts.VoidFundDetails(detailIds, bookingKey);
}

// The kind name has no counterpart in the call and is dropped.
int AccountMgrCardBooking::AddCentDetail(int cardId, const QString &, double amount, const QString &billCode,
                                         const QString &bookingKey)
{
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.AddCentDetail(cardId, amount, billCode, false);
}

int AccountMgrCardBooking::DescCentDetail(int cardId, double amount, const QString &, const QString &billCode,
                                          const QString &bookingKey)
{
    // Note the different argument order below, where the amount follows a flag.
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.DescCentDetail(cardId, false, amount, billCode);
}

} // namespace quellix
