#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace quellix {

class DbConnection;

// The settlement journal: a file of its own beside the shop database
// (SaleSettleJournal.db) with one row per settlement or void in progress and
// one row per card booking or cancel it sends to the chain's server. Every
// row is written before its call goes out, so a run cut short anywhere
// leaves what the next start needs to finish it or take it back. It lives
// apart from the shop database so that its small writes never wait for, or
// hold up, the writers of the shop data.
class SaleSettleJournal
{
public:
    // A merge claims its bills only while it writes them; it books nothing.
    enum RunKind { Settle = 1, Void = 2, Merge = 3 };
    enum Action { Book = 1, Cancel = 2 };

    // One call of a run. A booking (Book) is sent with detailId 0 and gets
    // the server's detail id when the answer comes: 0 means its outcome is
    // unknown; `undone` marks it taken back. A cancel (Cancel) names the
    // detail it takes back before it is sent; `undone` marks it done.
    struct Booking
    {
        qint64 row = 0;
        int action = Book;
        int kind = 0, payMode = 0, card = 0, accountCate = 0, detailId = 0;
        double money = 0;
        QString items;
        bool undone = false;
    };
    struct Run
    {
        qint64 id = 0;
        int kind = 0;
        int billId = 0;
        QString billCode, billGuid;
        QDate fillDate;
        // The program that runs it (SettleRunOwner); another workstation
        // leaves it alone while that program runs.
        QString owner;
    };
    // A booking sent without an answer that the server did not hold when
    // asked: its request may still be on its way. Watched until it can no
    // longer land, so one that lands late is found and taken back.
    struct LateWatch
    {
        qint64 id = 0;
        int billId = 0;
        QString billCode, billGuid;
        Booking booking;
        QDateTime sent;   // UTC, the sending program's clock
    };

    explicit SaleSettleJournal(const QString &mainDatabaseFile);
    ~SaleSettleJournal();
    SaleSettleJournal(const SaleSettleJournal &) = delete;
    SaleSettleJournal &operator=(const SaleSettleJournal &) = delete;

    bool exists() const;
    // Opens a run of the bill; 0 when a run of the bill is in the journal
    // already (going on, or left for its repair).
    qint64 open(RunKind kind, int billId, const QString &billCode, const QString &billGuid, const QDate &fillDate,
                const QString &man, const QDateTime &now);
    // The run's own random key, made when it was opened; empty for a run
    // an earlier version opened.
    QString runKey(qint64 run);
    // The GUID of the bill the run settles or voids.
    QString runBillGuid(qint64 run);
    void note(qint64 run, const QString &text);
    void drop(qint64 run);
    QList<Run> openRuns();
    // This program's owner name, as its runs carry it.
    QString ownName();
    // Whether the run's owner may still run (this program among them): a
    // run without a mark to look at counts as running until this program
    // has seen it for longer than a settlement can take.
    bool ownerAlive(const Run &run);
    void setUnknownOwnerWait(int seconds) { m_unknownOwnerWaitMSec = qint64(seconds) * 1000; }
    // What is left of the wait for the run's unknown owner when ownerAlive
    // last looked at it; -1 when its owner could be looked at.
    qint64 unknownOwnerLeftMSec(const Run &run) const;
    // Takes a run whose owner is gone for this program, in one statement:
    // of two workstations starting at once, one gets it. True when it is
    // this program's now (or was already).
    bool claim(Run &run);
    // Clears the owner marks programs that ended left beside the journal.
    void sweepOwners();

    // What a booking row sent without an answer becomes once the server
    // showed nothing of it: watched instead, in one write with the row's end.
    void watchLate(qint64 row, const Run &run, const Booking &booking);
    QList<LateWatch> lateWatches();
    // How long the watch has been watched, on the running time of the
    // programs that looked at it, kept across their restarts: the longest
    // any of them noted (two watching side by side do not add up).
    qint64 lateWatchWatched(qint64 id);
    void noteLateWatchWatched(qint64 id, qint64 msec);
    void endWatch(qint64 id);
    // When the row's call went out (UTC); invalid when not known.
    QDateTime sentAt(qint64 row);

    // A call about to be sent; answers its row.
    qint64 intent(qint64 run, const Booking &booking);
    // Several cancels planned at once, in one write; answers their rows.
    QList<qint64> plan(qint64 run, const QList<Booking> &cancels);
    void booked(qint64 row, int detailId, const QString &items = QString());
    // The rows written before a call give way to what its answer booked, in
    // one write: a cut between the two leaves either.
    void replace(qint64 run, const QList<qint64> &rows, const QList<Booking> &with);
    void forget(qint64 row);
    void setUndone(qint64 row);
    // The booking or cancel of `detailId` no longer stands (detailId 0: every
    // booked row of the kind); a row says so when none was journaled.
    void undone(qint64 run, int kind, int payMode, int detailId);
    // The booked row of `detailId` of the kind no longer stands; nothing is
    // written when the run has none.
    void markUndone(qint64 run, int kind, int detailId);
    QList<Booking> bookings(qint64 run);

private:
    DbConnection &db();

    QString m_file;
    std::unique_ptr<DbConnection> m_db;
    // When this program last counted its wait for each run without a mark
    // ("run/owner"), on its own steady clock; what the wait has left.
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_unknownSince;
    QHash<qint64, qint64> m_unknownOwnerLeft;
    // The longest a settlement can take: every call of a bill waits at most
    // its time-out, and a bill makes a few of them.
    qint64 m_unknownOwnerWaitMSec = 30 * 60 * 1000;
};

} // namespace quellix
