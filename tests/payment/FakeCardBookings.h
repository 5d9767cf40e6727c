#pragma once

#include "core/tools/Exceptions.h"
#include "payment/BillMultiPay.h"

#include <functional>
#include <optional>

namespace quellix::test {

// Card bookings for tests, one function per booking. A function a test
// leaves unset goes to the card side it wraps (`over`); with none, the card
// side lacks it: a booking is refused as not provided (a trial answers
// nothing), no points are earned, count settles go only in a batch, undos do
// nothing, and the bill goes line by line unless a batch function is set.
class FakeCardBookings : public ICardBookings
{
public:
    explicit FakeCardBookings(ICardBookings *over = nullptr) : m_over(over) {}

    std::function<int(bool trial, int card, double money, double &realMoney)> payByMoneyCard;
    std::function<int(bool trial, int card, double points)> payByPoints;
    std::function<int(bool trial, int card, double money, int times, double &realMoney)> payByTimeCard;
    std::function<int(bool trial, int member, double money, double &realMoney)> payByMemberCredit;
    std::function<int(bool trial, int payMode, int card, double payMoney, double realMoney, double &points)>
        addPayPoints;
    std::function<void(bool trial, int card, const QString &billCode, QStringList &items)> payPackageItems;
    std::function<void(bool trial, QStringList &items)> batchCardPay;
    std::function<void(const QStringList &items)> batchCardPayCancel;
    std::function<void(int payMode, int detailId, double payMoney, int payTime)> undoCardPay;
    std::function<void(int detailId, double points)> undoPayPoints;
    std::function<void(const QStringList &items)> undoPackageItems;
    // Set: whether the bill goes as one list, whatever is set or wrapped.
    std::optional<bool> byBatch;
    // Set false: no points are earned, whatever is wrapped.
    bool pointsEarned = true;

    int PayByMoneyCard(bool trial, int card, double money, double &real) override
    {
        if (payByMoneyCard)
            return payByMoneyCard(trial, card, money, real);
        return m_over ? m_over->PayByMoneyCard(trial, card, money, real) : missing(trial);
    }
    int PayByPoints(bool trial, int card, double points) override
    {
        if (payByPoints)
            return payByPoints(trial, card, points);
        return m_over ? m_over->PayByPoints(trial, card, points) : missing(trial);
    }
    int PayByTimeCard(bool trial, int card, double money, int times, double &real) override
    {
        if (payByTimeCard)
            return payByTimeCard(trial, card, money, times, real);
        return m_over ? m_over->PayByTimeCard(trial, card, money, times, real) : missing(trial);
    }
    int PayByMemberCredit(bool trial, int member, double money, double &real) override
    {
        if (payByMemberCredit)
            return payByMemberCredit(trial, member, money, real);
        return m_over ? m_over->PayByMemberCredit(trial, member, money, real) : missing(trial);
    }
    bool BooksPoints() override
    {
        return pointsEarned && (addPayPoints || (m_over && m_over->BooksPoints()));
    }
    int AddPayPoints(bool trial, int payMode, int card, double payMoney, double realMoney, double &points) override
    {
        if (addPayPoints)
            return addPayPoints(trial, payMode, card, payMoney, realMoney, points);
        if (m_over)
            return m_over->AddPayPoints(trial, payMode, card, payMoney, realMoney, points);
        points = 0;
        return 0;
    }
    QString LastBookingKey() override { return m_over ? m_over->LastBookingKey() : QString(); }
    bool PayPackageItems(bool trial, int card, const QString &billCode, QStringList &items) override
    {
        if (payPackageItems) {
            payPackageItems(trial, card, billCode, items);
            return true;
        }
        return m_over && m_over->PayPackageItems(trial, card, billCode, items);
    }
    bool BooksByBatch() override
    {
        if (byBatch)
            return *byBatch;
        return batchCardPay || batchCardPayCancel || (m_over && m_over->BooksByBatch());
    }
    void BatchCardPay(bool trial, QStringList &items) override
    {
        if (batchCardPay)
            batchCardPay(trial, items);
        else if (m_over)
            m_over->BatchCardPay(trial, items);
    }
    void BatchCardPayCancel(const QStringList &items) override
    {
        if (batchCardPayCancel)
            batchCardPayCancel(items);
        else if (m_over)
            m_over->BatchCardPayCancel(items);
    }
    // The key of the cancel handed to undoCardPay or undoPayPoints.
    QString undoKey;
    void UndoCardPay(int payMode, int detailId, double payMoney, int payTime, const QString &bookingKey) override
    {
        undoKey = bookingKey;
        if (undoCardPay)
            undoCardPay(payMode, detailId, payMoney, payTime);
        else if (m_over)
            m_over->UndoCardPay(payMode, detailId, payMoney, payTime, bookingKey);
    }
    void UndoPayPoints(int detailId, double points, const QString &bookingKey) override
    {
        undoKey = bookingKey;
        if (undoPayPoints)
            undoPayPoints(detailId, points);
        else if (m_over)
            m_over->UndoPayPoints(detailId, points, bookingKey);
    }
    void UndoPackageItems(const QStringList &items) override
    {
        if (undoPackageItems)
            undoPackageItems(items);
        else if (m_over)
            m_over->UndoPackageItems(items);
    }

private:
    static int missing(bool trial)
    {
        if (!trial)
            throw NotYetProvided();
        return 0;
    }

    ICardBookings *m_over = nullptr;
};

// A card as a look-up answers it: its holder, number and usable money.
inline PayCardInfo payCard(const QString &cardNo, double validSurplusMoney = 0, double validCreditMoney = 0,
                           const QString &memberName = QString())
{
    PayCardInfo card;
    card.cardNo = cardNo;
    card.memberName = memberName;
    card.validSurplusMoney = validSurplusMoney;
    card.validCreditMoney = validCreditMoney;
    return card;
}

// A member's credit account as a look-up answers it.
inline MemberCreditAccount creditAccount(double surplus, double limit, bool canUsed = true,
                                         const QString &memberName = QString(), const QString &cause = QString())
{
    MemberCreditAccount account;
    account.accountSurplus = surplus;
    account.limitMoney = limit;
    account.canUsed = canUsed;
    account.memberName = memberName;
    account.cause = cause;
    return account;
}

// Card look-ups for tests, one function per look-up; one left unset knows
// nothing (empty, 0, false).
class FakePayCardLookUp : public IPayCardLookUp
{
public:
    std::function<std::optional<PayCardInfo>(int card)> cardInfo;
    std::function<std::optional<MemberCreditAccount>(int member)> memberCreditInfo;
    std::function<int(const QString &cardNo)> findCardByNumber;
    std::function<bool(int card, const QString &password)> checkCardPassword;
    std::function<QList<CardTimeItem>(int card)> packageTimeItems;

    std::optional<PayCardInfo> CardInfo(int card) override { return cardInfo ? cardInfo(card) : std::nullopt; }
    std::optional<MemberCreditAccount> MemberCreditInfo(int member) override
    {
        return memberCreditInfo ? memberCreditInfo(member) : std::nullopt;
    }
    int FindCardByNumber(const QString &cardNo) override { return findCardByNumber ? findCardByNumber(cardNo) : 0; }
    bool CheckCardPassword(int card, const QString &password) override
    {
        return checkCardPassword && checkCardPassword(card, password);
    }
    QList<CardTimeItem> PackageTimeItems(int card) override
    {
        return packageTimeItems ? packageTimeItems(card) : QList<CardTimeItem>();
    }
};

} // namespace quellix::test
