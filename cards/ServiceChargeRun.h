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

// What the service charges reach outside the card folder: the chain
// server's generic call (at once, or behind the processing wait dialog:
// 1 done with the reply, 2 failed with the failure text, 3 ended by the
// user), the shop's record of a charge (once per detail id; raises on
// failure) under the process-wide database lock, the notice SMS (one number,
// "MsgCate=2"; raises on failure), the shop's name and its business date.
// Start-up implements it; tests give their own.
class IServiceChargeNeighbours
{
public:
    virtual ~IServiceChargeNeighbours() = default;

    virtual QDomDocument RemoteCall(const QString &verb, const QString &params) = 0;
    virtual int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                            QString &errorText) = 0;
    virtual void AddRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                           const QDate &chargeDate, double money, int detailId) = 0;
    virtual void AcquireLock(const QString &tag) = 0;
    virtual void ReleaseLock(const QString &tag) = 0;
    virtual void SendSMS(const QString &mobile, const QString &text) = 0;
    virtual QString ShopName() = 0;
    virtual QDate BusinessDate() = 0;
};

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
    // The neighbours, and the owning window's part of a run:
    // the pause after a card whose charge failed (3 s in the program) and
    // where the run's lines go.
    struct Services
    {
        IServiceChargeNeighbours &neighbours;
        std::function<void()> pauseAfterFailure{};
        std::function<void(const QString &line)> log{};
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
    // gets done and total after each card. Each card's charge goes under a
    // key this run made for it, the same when the run tries the card again
    // after a failure: the server answers the charge it booked under it.
    void Charge(bool sendSMS, const QString &smsTemplate, const std::function<void(int done, int total)> &progress = {});
    void Stop() { m_stop = true; }

    // The SMS of a charge: {MemberName}, {CardNo}, {Money} ("0.00") and
    // {ShopName} are replaced; any other name stays as written.
    QString SMSText(const QString &smsTemplate, const DueCard &card) const;

    // Writes the local record of one charge under the database lock.
    static void AddRecordLocked(IServiceChargeNeighbours &n, int cardId, const QString &cardNo, const QString &cardType,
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
    // The run's own key: a card's charge goes under "<key>.<card id>".
    QString m_runKey;
};

} // namespace quellix
