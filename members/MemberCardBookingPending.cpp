/*
 * Forwards member-credit and points bookings to the remote client, while the package-card bookings
 * and their cancellation raise NotYetProvided before anything is sent. Nothing is remembered
 * between calls, so a caller has to keep the detail id it gets in order to cancel.
 */
#include "MemberCardBookingPending.h"

#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix {

int MemberCardBookingPending::MemberCreditConsume(int memberId, const QString &billCode, double money)
{
    // Receives the call's last argument and is then dropped; only the detail id goes back to the
    // caller.
    double fundMoney = 0;
    return m_remote.MemberCredit_GenerateConsumeDetail(memberId, money, billCode, false, fundMoney);
}

void MemberCardBookingPending::MemberCreditConsumeCancel(int detailId)
{
    m_remote.MemberCredit_ConsumeCancel(detailId);
}

void MemberCardBookingPending::AccountsFund(int, const QString &, QStringList &)
{
    throw NotYetProvided();
}

int MemberCardBookingPending::MoneyAccountFund(int, const QString &, double, double)
{
    throw NotYetProvided();
}

void MemberCardBookingPending::CancelPackageFund(int, const QList<int> &)
{
    throw NotYetProvided();
}

int MemberCardBookingPending::AddCentDetail(int cardId, const QString &, double amount, const QString &billCode)
{
    // Answers 0 without a server call, as for card 0 or amount -5.
    if (cardId <= 0 || amount <= 0)
        return 0;
    return m_remote.CardCent_GenerateAddCentDetail(cardId, amount, billCode);
}

int MemberCardBookingPending::DescCentDetail(int cardId, double amount, const QString &, const QString &billCode)
{
    return m_remote.CardCent_GenerateDescCentDetail(cardId, amount, billCode);
}

} // namespace quellix
