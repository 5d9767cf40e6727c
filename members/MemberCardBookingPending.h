#pragma once

#include "IMemberCardBooking.h"

namespace quellix {

class Tdm_RemoteSvr;

// Stands in for the account manager until it is built: member credit and
// points go straight to the remote client's typed operations; the package
// -card bookings answer "功能尚未提供".
class MemberCardBookingPending : public IMemberCardBooking
{
public:
    explicit MemberCardBookingPending(Tdm_RemoteSvr &remote) : m_remote(remote) {}

    int MemberCreditConsume(int memberId, const QString &billCode, double money) override;
    void MemberCreditConsumeCancel(int detailId) override;
    void AccountsFund(int cardId, const QString &billCode, QStringList &lines) override;
    int MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney) override;
    void CancelPackageFund(int cardId, const QList<int> &detailIds) override;
    int AddCentDetail(int cardId, const QString &kindName, double amount, const QString &billCode) override;
    int DescCentDetail(int cardId, double amount, const QString &kindName, const QString &billCode) override;

private:
    Tdm_RemoteSvr &m_remote;
};

} // namespace quellix
