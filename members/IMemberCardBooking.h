#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// The bookings a deposit and a points operation make on the chain's card
// accounts beyond the plain card deposit: the member-credit part of a
// payment, the package-card lines and money account, and points. The chain's
// card-account client answers them.
class IMemberCardBooking
{
public:
    virtual ~IMemberCardBooking() = default;

    // The money put on the member's credit account under the key of the
    // run's credit part (empty: none); the detail id, below 1 when the
    // server refused. Sent again under its key it is answered with what it
    // booked the first time.
    virtual int MemberCreditConsume(int memberId, const QString &billCode, double money, const QString &bookingKey) = 0;
    // Takes a credit booking back (a deposit that could not be finished),
    // under the key it was booked with.
    virtual void MemberCreditConsumeCancel(int detailId, const QString &bookingKey) = 0;
    // Books a package card's lines; `lines` is replaced by the reply items,
    // each with its AccountDetailID. `bookingKey`: the key of the deposit's
    // run, journalled by the caller (empty: none); the server answers the
    // same deposit sent again under it with its first bookings. `findOnly`
    // asks after the key's bookings and books nothing: a refusal saying
    // "没有该笔记账" means none stands and none ever will under it.
    virtual void AccountsFund(int cardId, const QString &billCode, QStringList &lines, const QString &bookingKey,
                              bool findOnly = false) = 0;
    // Books a package card's money account; the detail id. The key as above.
    virtual int MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                                 const QString &bookingKey, bool findOnly = false) = 0;
    // Pays money out of a package card's money account; the detail id. The
    // key as above: `findOnly` answers the withdrawal the key holds.
    virtual int MoneyAccountWithdrawal(int cardId, const QString &billCode, double money, const QString &bookingKey,
                                       bool findOnly = false) = 0;
    // Takes package-card bookings back by their detail ids, named with the
    // key of the run that booked them (empty: booked without one).
    virtual void CancelPackageFund(int cardId, const QList<int> &detailIds, const QString &bookingKey) = 0;
    // Points added (amount above 0 and a card) or 0 when nothing was sent.
    // `bookingKey`: the key of the run that sends them (empty: none); the
    // server answers a request sent again under it with its first booking.
    virtual int AddCentDetail(int cardId, const QString &kindName, double amount, const QString &billCode,
                              const QString &bookingKey) = 0;
    // Points deducted; the detail id.
    virtual int DescCentDetail(int cardId, double amount, const QString &kindName, const QString &billCode,
                               const QString &bookingKey) = 0;
};

} // namespace quellix
