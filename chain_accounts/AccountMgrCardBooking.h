/*
 * Lets code that knows only IMemberCardBooking make its bookings through the card-account client.
 * The class holds no booking state of its own, just a reference to the client, so each call stands
 * alone. The booking key travels with every call and identifies the booking to the client.
 */
#pragma once

#include "members/IMemberCardBooking.h"

namespace quellix {

class Tdm_AccountMgr;

// The member area's card bookings made by the card-account client: member
// credit, package-card lines and money account, their void, and points.
class AccountMgrCardBooking : public IMemberCardBooking
{
public:
    // The client is neither copied nor owned; it must outlive this object, because every method
    // goes through the reference.
    explicit AccountMgrCardBooking(Tdm_AccountMgr &accounts) : m_accounts(accounts) {}

    int MemberCreditConsume(int memberId, const QString &billCode, double money, const QString &bookingKey) override;
    void MemberCreditConsumeCancel(int detailId, const QString &bookingKey) override;
    // lines is passed by non-const reference straight to the client, which may change the caller's
    // list.
    void AccountsFund(int cardId, const QString &billCode, QStringList &lines, const QString &bookingKey,
                      bool findOnly = false) override;
    int MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                         const QString &bookingKey, bool findOnly = false) override;
    int MoneyAccountWithdrawal(int cardId, const QString &billCode, double money, const QString &bookingKey,
                               bool findOnly = false) override;
    void CancelPackageFund(int cardId, const QList<int> &detailIds, const QString &bookingKey) override;
    int AddCentDetail(int cardId, const QString &kindName, double amount, const QString &billCode,
                      const QString &bookingKey) override;
    int DescCentDetail(int cardId, double amount, const QString &kindName, const QString &billCode,
                       const QString &bookingKey) override;

private:
    Tdm_AccountMgr &m_accounts;
};

} // namespace quellix
