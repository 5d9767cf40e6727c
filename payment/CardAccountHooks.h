#pragma once

#include "BillMultiPay.h"

#include <QString>

#include <functional>

namespace quellix {

class Tdm_AccountMgr;

// The payment's card bookings on the card-account client, which books on the
// chain's server and answers from the local mirror while the server cannot
// be reached; the payment itself never talks to an account. Every booking
// carries the code of the bill being applied.
class CardAccountHooks : public ICardBookings
{
public:
    struct Settings
    {
        bool addCentByRealMoney = false;
        double addCentRate = 1;
        // Points a card earns per 100 of money paid; none when unset.
        std::function<double(int card)> pointsRatio;
    };

    CardAccountHooks(BillMultiPay &pay, Tdm_AccountMgr &accounts, Settings settings);
    CardAccountHooks(const CardAccountHooks &) = delete;
    CardAccountHooks &operator=(const CardAccountHooks &) = delete;

    // Hands the payment these bookings and the accounts' operation log.
    void Connect();
    // The look-ups the accounts answer: a card by its money accounts (a
    // package bill's cards), the member's credit account, the bound card's
    // count items (none for another card). The credit account is read
    // from the server each time: a member is chosen for it anew.
    static std::optional<PayCardInfo> MoneyAccountCard(Tdm_AccountMgr &accounts, int card);
    static std::optional<MemberCreditAccount> MemberCreditInfo(Tdm_AccountMgr &accounts, int member);
    static QList<CardTimeItem> PackageTimeItems(Tdm_AccountMgr &accounts, int card);
    // The accounts' parameter strings as records; an empty string is none.
    static std::optional<PayCardInfo> ReadMoneyAccountInfo(const QString &info);
    static std::optional<MemberCreditAccount> ReadMemberCreditInfo(const QString &info);
    static CardTimeItem ReadTimeItem(const QString &item);

    int PayByMoneyCard(bool trial, int card, double money, double &realMoney) override;
    int PayByPoints(bool trial, int card, double points) override;
    int PayByTimeCard(bool trial, int card, double money, int times, double &realMoney) override;
    int PayByMemberCredit(bool trial, int member, double money, double &realMoney) override;
    bool BooksPoints() override { return true; }
    int AddPayPoints(bool trial, int payMode, int card, double payMoney, double realMoney, double &points) override;
    // The accounts book a count settle only inside the bill's batch.
    bool PayPackageItems(bool, int, const QString &, QStringList &) override { return false; }
    bool BooksByBatch() override { return true; }
    void BatchCardPay(bool trial, QStringList &items) override;
    void BatchCardPayCancel(const QStringList &items) override;
    void UndoCardPay(int payMode, int detailId, double payMoney, int payTime, const QString &bookingKey) override;
    void UndoPayPoints(int detailId, double points, const QString &bookingKey) override;
    void UndoPackageItems(const QStringList &items) override;

protected:
    BillMultiPay &payment() const { return m_pay; }
    Tdm_AccountMgr &accounts() const { return m_accounts; }

private:
    BillMultiPay &m_pay;
    Tdm_AccountMgr &m_accounts;
    Settings m_settings;
};

} // namespace quellix
