#pragma once

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace quellix {

class DbConnection;
class MemTable;

// One run of the periodic service charges: the server says which cards are
// due, then charges them one at a time; each charge it booked is kept in the
// shop's Card_ServiceChargeRecord, and the member may get an SMS. The server
// books a charge at most once per card and base date, and each run first
// completes the shop's record from the charges the server reports, so a
// charge whose local record could not be written is neither lost here nor
// charged again.
class ServiceChargeRun
{
public:
    struct Services
    {
        // The generic remote call; the reply whatever it says.
        std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
        // Appends the local record (once per detail id); raises on failure.
        std::function<void(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                           const QDate &chargeDate, double money, int detailId)>
            addRecord;
        // Takes and releases the process-wide database lock with a tag.
        std::function<void(const QString &tag)> acquireLock, releaseLock;
        // Sends one SMS to one number ("MsgCate=2"); raises on failure.
        std::function<void(const QString &mobile, const QString &text)> sendSMS;
        std::function<QString()> shopName;
        // The pause after a card whose charge failed (3 s in the program).
        std::function<void()> pauseAfterFailure;
        std::function<void(const QString &line)> log;
    };

    struct DueCard
    {
        int cardId = 0;
        QString cardNo, cardType, memberName, mobile;
        QDate deductDate, priorDate;
        double money = 0;
    };

    static QString DefaultSMSTemplate();

    explicit ServiceChargeRun(Services services);

    // Completes the local record from the server's charges, then reads the
    // due cards; raises the server's cause.
    void FindDueCards();
    int DueCount() const { return int(m_due.size()); }
    int DatedCount() const { return m_datedCount; }
    const QList<DueCard> &Due() const { return m_due; }
    // The server's recent charges the last look handed to the local record
    // (which keeps each detail once).
    int Reconciled() const { return m_reconciled; }

    // Charges the due cards until none is left or Stop is called; `progress`
    // gets done and total after each card.
    void Charge(bool sendSMS, const QString &smsTemplate, const std::function<void(int done, int total)> &progress = {});
    void Stop() { m_stop = true; }

    // The SMS of a charge: {MemberName}, {CardNo}, {Money} ("0.00") and
    // {ShopName} are replaced; any other name stays as written.
    QString SMSText(const QString &smsTemplate, const DueCard &card) const;

    // Writes the local record of one charge under the database lock (lock
    // hooks left empty take none).
    static void AddRecordLocked(const Services &s, int cardId, const QString &cardNo, const QString &cardType,
                                const QString &memberName, const QDate &chargeDate, double money, int detailId);

    // One service-charge verb; a refusal raises the server's cause.
    QDomDocument Call(const QString &verb, const QString &params) const;

    // The shop's record of the charges, in the order they were made; with a
    // valid `from`, only those of the business days from `from` to `to`.
    static void ReadRecords(DbConnection &db, const QDate &from, const QDate &to, MemTable &rows);

private:

    Services m_s;
    QList<DueCard> m_due;
    int m_datedCount = 0;
    int m_reconciled = 0;
    std::atomic<bool> m_stop{false};
};

} // namespace quellix
