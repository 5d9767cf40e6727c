#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quellix {

// What correcting a card deposit needs beyond this folder: the pay-mode
// change on the card accounts, the void of a deposit bill (its account
// details cancelled on the server first), the online trade paid on a bill,
// the repair record of a refund that stands without its void, the
// recalculation of a day's card figures and the upload queue. Start-up
// implements it over the card-account client, the data access object and
// the member controller; tests hand in a fake.
class IDepositCorrections
{
public:
    struct PayMode
    {
        int payMode = 0;
        QString name;
    };

    virtual ~IDepositCorrections() = default;

    // The deposit pay modes: cash, bank card, member credit, free, coupon,
    // then the extra modes usable for deposits.
    virtual QList<PayMode> FundPayModes() = 0;
    // Raises with the server's or the shop's text; nothing is left half done
    // unless a repair record says so.
    virtual void ChangeDepositPayMode(int billId, int oldPayMode, int newPayMode, double money, int oldCardDetailId,
                                      int memberId, const QString &billCode) = 0;
    // Cancels the bill's account details on the server in one call, then
    // moves the bill to the voided ones; raises (nothing local changed) when
    // the server refuses.
    virtual void RevokeDepositBill(int billId) = 0;
    // The newest paid online trade of the deposit bill, 0 when none; payKind
    // 1 Alipay, 2 WeChat Pay.
    virtual int PaidTrade(int billId, int &payKind) = 0;
    // Keeps a record for whoever settles it by hand: the trade was refunded
    // but the deposit it paid still stands.
    virtual void KeepRefundRepair(const QString &billCode, int cardId, int memberId, double money, int tradeId,
                                  const QString &cause) = 0;
    // The card-operation figures of the day are recalculated.
    virtual void DepositDayChanged(const QDate &day) = 0;
    virtual void EnqueueUpload(const QString &table, int id, int action) = 0;
};

} // namespace quellix
