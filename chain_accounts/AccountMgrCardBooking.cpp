#include "AccountMgrCardBooking.h"

#include "Tdm_AccountMgr.h"

namespace quellix {

int AccountMgrCardBooking::MemberCreditConsume(int memberId, const QString &billCode, double money,
                                               const QString &bookingKey)
{
    double fundMoney = 0;
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.MemberCreditConsume(memberId, billCode, money, false, fundMoney);
}

void AccountMgrCardBooking::MemberCreditConsumeCancel(int detailId, const QString &bookingKey)
{
    m_accounts.MemberCreditConsumeCancel(detailId, bookingKey);
}

void AccountMgrCardBooking::AccountsFund(int cardId, const QString &billCode, QStringList &lines)
{
    m_accounts.AccountsFund(cardId, billCode, lines);
}

int AccountMgrCardBooking::MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney)
{
    return m_accounts.MoneyAccountFund(cardId, billCode, accountMoney, paidMoney);
}

void AccountMgrCardBooking::CancelPackageFund(int, const QList<int> &detailIds)
{
    // A package deposit is taken back by voiding the details it booked.
    m_accounts.VoidFundDetails(detailIds);
}

int AccountMgrCardBooking::AddCentDetail(int cardId, const QString &, double amount, const QString &billCode,
                                         const QString &bookingKey)
{
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.AddCentDetail(cardId, amount, billCode, false);
}

int AccountMgrCardBooking::DescCentDetail(int cardId, double amount, const QString &, const QString &billCode,
                                          const QString &bookingKey)
{
    const Tdm_AccountMgr::BookingKey key(m_accounts, bookingKey);
    return m_accounts.DescCentDetail(cardId, false, amount, billCode);
}

} // namespace quellix
