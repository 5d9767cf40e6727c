#include "SaleSettleJournal.h"

#include "SettleRunOwner.h"

#include "core/sys/DbConnection.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

namespace quellix {

namespace {

const QString kJournalFile = QStringLiteral("SaleSettleJournal.db");

} // namespace

SaleSettleJournal::SaleSettleJournal(const QString &mainDatabaseFile)
    : m_file(QFileInfo(mainDatabaseFile).absoluteDir().filePath(kJournalFile))
{
    m_clock.start();
}

SaleSettleJournal::~SaleSettleJournal() = default;

DbConnection &SaleSettleJournal::db()
{
    if (m_db)
        return *m_db;
    if (!QFileInfo::exists(m_file))
        DbConnection::createDatabaseFile(m_file);
    auto db = std::make_unique<DbConnection>(DbSettings{m_file, 5000},
                                             QStringLiteral("sale-settle-journal-%1").arg(quintptr(this)));
    db->open();
    // Written at every booking, so not flushed to the disk each time: a
    // killed program leaves every row in the system's cache, only a power
    // cut can lose the last of them.
    db->exec(QStringLiteral("pragma synchronous=NORMAL"));
    // Workstations sharing the shop file start at once: the tables and the
    // columns later versions added are made by one of them, under the write
    // lock, and found by the others.
    DbTransaction tx(*db);
    db->exec(QStringLiteral("create table if not exists SettleJournal (intID integer primary key autoincrement,"
                            " intKind integer, intBillID integer, vhrBillCode text, uGUID text, dtmFillDate text,"
                            " intState integer, vhrNote text, vhrCreateMan text, dtmCreateTime text, vhrOwner text,"
                            " vhrRunKey text)"));
    db->exec(QStringLiteral("create table if not exists SettleJournalBookings (intID integer primary key"
                            " autoincrement, intJournalID integer, intKind integer, intPayMode integer,"
                            " intCardID integer, decMoney real, intDetailID integer default 0, vhrItems text,"
                            " intUndone integer default 0, intAction integer default 1, intAccountCate integer default 0,"
                            " dtmSent text)"));
    db->exec(QStringLiteral("create table if not exists SettleLateWatch (intID integer primary key autoincrement,"
                            " intBillID integer, vhrBillCode text, uGUID text, intKind integer, intPayMode integer,"
                            " intCardID integer, intAccountCate integer, decMoney real, vhrItems text, dtmSent text,"
                            " intWatchedMSec integer default 0)"));
    // How long each workstation has waited, on its own running time, for a
    // run whose owner it cannot look at: kept here so a restart goes on
    // waiting rather than beginning again.
    db->exec(QStringLiteral("create table if not exists SettleUnknownOwnerWait (intJournalID integer, vhrOwner text,"
                            " vhrWatcher text, intWaitedMSec integer, primary key (intJournalID, vhrOwner, vhrWatcher))"));
    // Every run is opened by looking for another run of its bill.
    db->exec(QStringLiteral("create index if not exists ix_SettleJournal_Bill on SettleJournal (intBillID)"));
    // Journals left by an earlier version lack the later columns.
    const auto columnsOf = [&](const QString &table) {
        QStringList columns;
        QSqlQuery q = db->query(QStringLiteral("pragma table_info(%1)").arg(table));
        while (q.next())
            columns << q.value(1).toString();
        return columns;
    };
    const QStringList bookingColumns = columnsOf(QStringLiteral("SettleJournalBookings"));
    if (!bookingColumns.contains(QStringLiteral("intAction")))
        db->exec(QStringLiteral("alter table SettleJournalBookings add column intAction integer default 1"));
    if (!bookingColumns.contains(QStringLiteral("intAccountCate")))
        db->exec(QStringLiteral("alter table SettleJournalBookings add column intAccountCate integer default 0"));
    if (!bookingColumns.contains(QStringLiteral("dtmSent")))
        db->exec(QStringLiteral("alter table SettleJournalBookings add column dtmSent text"));
    const QStringList runColumns = columnsOf(QStringLiteral("SettleJournal"));
    if (!runColumns.contains(QStringLiteral("vhrOwner")))
        db->exec(QStringLiteral("alter table SettleJournal add column vhrOwner text"));
    if (!columnsOf(QStringLiteral("SettleLateWatch")).contains(QStringLiteral("intWatchedMSec")))
        db->exec(QStringLiteral("alter table SettleLateWatch add column intWatchedMSec integer default 0"));
    // The run's own random key, which its bookings carry on the server.
    // An earlier version's runs have none: their bookings carry no key.
    if (!runColumns.contains(QStringLiteral("vhrRunKey")))
        db->exec(QStringLiteral("alter table SettleJournal add column vhrRunKey text"));
    tx.commit();
    m_db = std::move(db);
    return *m_db;
}

bool SaleSettleJournal::exists() const { return m_db || QFileInfo::exists(m_file); }

qint64 SaleSettleJournal::open(RunKind kind, int billId, const QString &billCode, const QString &billGuid,
                               const QDate &fillDate, const QString &man, const QDateTime &now)
{
    DbConnection &j = db();
    // The bill is claimed by the same statement that opens the run: of two
    // workstations opening a run of one bill at once, exactly one gets it,
    // and the other is refused before it books anything.
    // The run's key is made here, and written with the run before any of
    // its calls: only this run can have made it, whatever file or server
    // copy the bill is settled from.
    const QString runKey = QUuid::createUuid().toString(QUuid::Id128);
    const int opened = j.exec(QStringLiteral("insert into SettleJournal (intKind, intBillID, vhrBillCode, uGUID,"
                                             " dtmFillDate, intState, vhrCreateMan, dtmCreateTime, vhrOwner, vhrRunKey)"
                                             " select ?,?,?,?,?,1,?,?,?,? where not exists"
                                             " (select 1 from SettleJournal where intBillID=?)"),
                              {int(kind), billId, billCode, billGuid, fillDate, man, now, ownName(), runKey, billId});
    return opened > 0 ? j.lastInsertId() : 0;
}

QString SaleSettleJournal::runKey(qint64 run)
{
    return db().scalar(QStringLiteral("select ifnull(vhrRunKey,'') from SettleJournal where intID=?"), {run}).toString();
}

QString SaleSettleJournal::runBillGuid(qint64 run)
{
    return db().scalar(QStringLiteral("select ifnull(uGUID,'') from SettleJournal where intID=?"), {run}).toString();
}

void SaleSettleJournal::note(qint64 run, const QString &text)
{
    db().exec(QStringLiteral("update SettleJournal set vhrNote=? where intID=?"), {text, run});
}

void SaleSettleJournal::drop(qint64 run)
{
    DbConnection &j = db();
    DbTransaction tx(j);
    j.exec(QStringLiteral("delete from SettleJournalBookings where intJournalID=?"), {run});
    j.exec(QStringLiteral("delete from SettleJournal where intID=?"), {run});
    j.exec(QStringLiteral("delete from SettleUnknownOwnerWait where intJournalID=?"), {run});
    tx.commit();
}

QList<SaleSettleJournal::Run> SaleSettleJournal::openRuns()
{
    QList<Run> runs;
    QSqlQuery q = db().query(QStringLiteral("select intID, intKind, intBillID, vhrBillCode, uGUID, dtmFillDate,"
                                            " ifnull(vhrOwner,'') from SettleJournal order by intID"));
    while (q.next()) {
        Run r;
        r.id = q.value(0).toLongLong();
        r.kind = q.value(1).toInt();
        r.billId = q.value(2).toInt();
        r.billCode = q.value(3).toString();
        r.billGuid = q.value(4).toString();
        r.fillDate = QDate::fromString(q.value(5).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        r.owner = q.value(6).toString();
        runs.append(r);
    }
    return runs;
}

QString SaleSettleJournal::ownName() { return SettleRunOwner::ownName(QFileInfo(m_file).absolutePath()); }

bool SaleSettleJournal::ownerAlive(const Run &run)
{
    m_unknownOwnerLeft.remove(run.id);
    switch (SettleRunOwner::life(QFileInfo(m_file).absolutePath(), run.owner)) {
    case SettleRunOwner::Alive:
        return true;
    case SettleRunOwner::Gone:
        return false;
    case SettleRunOwner::Unknown:
        break;
    }
    // No mark to look at: a workstation of an earlier version (it writes no
    // owner) or one whose mark was removed may be running it right now. It
    // counts as gone only once this program has seen it, unchanged, for
    // longer than a settlement can take. The time is this program's own
    // running time (no other workstation's clock is trusted, nor a wall
    // clock that may be set back or on), added up in the journal across
    // restarts: a program started again goes on waiting where it stopped.
    const QString key = QString::number(run.id) + QLatin1Char('/') + run.owner;
    const qint64 now = m_clock.elapsed();
    DbConnection &j = db();
    const QString me = ownName();
    qint64 waited =
        j.scalar(QStringLiteral("select ifnull(max(intWaitedMSec),0) from SettleUnknownOwnerWait where intJournalID=?"
                                " and vhrOwner=? and vhrWatcher=?"),
                 {run.id, run.owner, me})
            .toLongLong();
    const auto it = m_unknownSince.find(key);
    if (it != m_unknownSince.end())
        waited += now - *it;
    else
        // This program's first look: a workstation started again has a new
        // name, and goes on from the longest any program has waited for the
        // run (two that wait side by side do not add their times up).
        waited = std::max(waited, j.scalar(QStringLiteral("select ifnull(max(intWaitedMSec),0) from SettleUnknownOwnerWait"
                                                          " where intJournalID=? and vhrOwner=?"),
                                           {run.id, run.owner})
                                      .toLongLong());
    m_unknownSince.insert(key, now);
    j.exec(QStringLiteral("insert or replace into SettleUnknownOwnerWait (intJournalID, vhrOwner, vhrWatcher,"
                          " intWaitedMSec) values (?,?,?,?)"),
           {run.id, run.owner, me, waited});
    m_unknownOwnerLeft.insert(run.id, std::max<qint64>(0, m_unknownOwnerWaitMSec - waited));
    return m_unknownOwnerWaitMSec > 0 && waited < m_unknownOwnerWaitMSec;
}

qint64 SaleSettleJournal::unknownOwnerLeftMSec(const Run &run) const
{
    return m_unknownOwnerLeft.value(run.id, -1);
}

void SaleSettleJournal::sweepOwners()
{
    SettleRunOwner::sweep(QFileInfo(m_file).absolutePath(), [this](const QString &name) {
        const QList<Run> runs = openRuns();
        return std::any_of(runs.cbegin(), runs.cend(), [&](const Run &r) { return r.owner == name; });
    });
    // An earlier version ends its runs without knowing of the waits kept
    // for them, nor of a run taken over by another owner since.
    db().exec(QStringLiteral("delete from SettleUnknownOwnerWait where not exists (select 1 from SettleJournal j"
                             " where j.intID=SettleUnknownOwnerWait.intJournalID and ifnull(j.vhrOwner,'')=SettleUnknownOwnerWait.vhrOwner)"));
}

bool SaleSettleJournal::claim(Run &run)
{
    const QString me = ownName();
    if (run.owner == me)
        return true;
    if (ownerAlive(run))
        return false;
    // The owner it had when read: a workstation that took it since wins.
    const int taken = db().exec(QStringLiteral("update SettleJournal set vhrOwner=? where intID=? and ifnull(vhrOwner,'')=?"),
                                {me, run.id, run.owner});
    if (taken == 0)
        return false;
    run.owner = me;
    return true;
}

void SaleSettleJournal::watchLate(qint64 row, const Run &run, const Booking &b)
{
    DbConnection &j = db();
    DbTransaction tx(j);
    QDateTime sent = sentAt(row);
    if (!sent.isValid())
        sent = QDateTime::currentDateTimeUtc();
    j.exec(QStringLiteral("insert into SettleLateWatch (intBillID, vhrBillCode, uGUID, intKind, intPayMode, intCardID,"
                          " intAccountCate, decMoney, vhrItems, dtmSent) values (?,?,?,?,?,?,?,?,?,?)"),
           {run.billId, run.billCode, run.billGuid, b.kind, b.payMode, b.card, b.accountCate, b.money, b.items,
            sent.toString(Qt::ISODate)});
    j.exec(QStringLiteral("delete from SettleJournalBookings where intID=?"), {row});
    tx.commit();
}

QList<SaleSettleJournal::LateWatch> SaleSettleJournal::lateWatches()
{
    QList<LateWatch> list;
    QSqlQuery q = db().query(QStringLiteral("select intID, intBillID, vhrBillCode, uGUID, intKind, intPayMode, intCardID,"
                                            " intAccountCate, decMoney, ifnull(vhrItems,''), dtmSent from SettleLateWatch"
                                            " order by intID"));
    while (q.next()) {
        LateWatch w;
        w.id = q.value(0).toLongLong();
        w.billId = q.value(1).toInt();
        w.billCode = q.value(2).toString();
        w.billGuid = q.value(3).toString();
        w.booking.kind = q.value(4).toInt();
        w.booking.payMode = q.value(5).toInt();
        w.booking.card = q.value(6).toInt();
        w.booking.accountCate = q.value(7).toInt();
        w.booking.money = q.value(8).toDouble();
        w.booking.items = q.value(9).toString();
        w.sent = QDateTime::fromString(q.value(10).toString(), Qt::ISODate);
        list.append(w);
    }
    return list;
}

qint64 SaleSettleJournal::lateWatchWatched(qint64 id)
{
    return db().scalar(QStringLiteral("select ifnull(intWatchedMSec,0) from SettleLateWatch where intID=?"), {id}).toLongLong();
}

void SaleSettleJournal::noteLateWatchWatched(qint64 id, qint64 msec)
{
    db().exec(QStringLiteral("update SettleLateWatch set intWatchedMSec=max(ifnull(intWatchedMSec,0), ?) where intID=?"), {msec, id});
}

void SaleSettleJournal::endWatch(qint64 id)
{
    db().exec(QStringLiteral("delete from SettleLateWatch where intID=?"), {id});
}

QDateTime SaleSettleJournal::sentAt(qint64 row)
{
    const QString text =
        db().scalar(QStringLiteral("select ifnull(dtmSent,'') from SettleJournalBookings where intID=?"), {row}, QString())
            .toString();
    return QDateTime::fromString(text, Qt::ISODate);
}

qint64 SaleSettleJournal::intent(qint64 run, const Booking &b)
{
    DbConnection &j = db();
    // Before each call this program's mark is looked at: one somebody
    // removed is made again, so its run is never taken for another's.
    ownName();
    // The wall clock, not the business one: it says how long ago the
    // request went out, so how long it may still be on its way.
    j.exec(QStringLiteral("insert into SettleJournalBookings (intJournalID, intAction, intKind, intPayMode, intCardID,"
                          " intAccountCate, decMoney, intDetailID, vhrItems, intUndone, dtmSent)"
                          " values (?,?,?,?,?,?,?,?,?,?,?)"),
           {run, b.action, b.kind, b.payMode, b.card, b.accountCate, b.money, b.detailId, b.items, b.undone ? 1 : 0,
            QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    return j.lastInsertId();
}

QList<qint64> SaleSettleJournal::plan(qint64 run, const QList<Booking> &cancels)
{
    DbConnection &j = db();
    QList<qint64> rows;
    DbTransaction tx(j);
    for (const Booking &b : cancels)
        rows << intent(run, b);
    tx.commit();
    return rows;
}

void SaleSettleJournal::booked(qint64 row, int detailId, const QString &items)
{
    if (items.isNull())
        db().exec(QStringLiteral("update SettleJournalBookings set intDetailID=? where intID=?"), {detailId, row});
    else
        db().exec(QStringLiteral("update SettleJournalBookings set intDetailID=?, vhrItems=? where intID=?"),
                  {detailId, items, row});
}

void SaleSettleJournal::replace(qint64 run, const QList<qint64> &rows, const QList<Booking> &with)
{
    DbConnection &j = db();
    DbTransaction tx(j);
    for (const qint64 row : rows)
        j.exec(QStringLiteral("delete from SettleJournalBookings where intID=?"), {row});
    for (const Booking &b : with)
        intent(run, b);
    tx.commit();
}

void SaleSettleJournal::forget(qint64 row)
{
    db().exec(QStringLiteral("delete from SettleJournalBookings where intID=?"), {row});
}

void SaleSettleJournal::setUndone(qint64 row)
{
    db().exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intID=?"), {row});
}

void SaleSettleJournal::undone(qint64 run, int kind, int payMode, int detailId)
{
    DbConnection &j = db();
    const int marked = detailId != 0
                           ? j.exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intJournalID=?"
                                                   " and intKind=? and intDetailID=?"),
                                    {run, kind, detailId})
                           : j.exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intJournalID=?"
                                                   " and intKind=? and intDetailID<>0"),
                                    {run, kind});
    if (marked == 0 && detailId != 0)
        j.exec(QStringLiteral("insert into SettleJournalBookings (intJournalID, intAction, intKind, intPayMode,"
                              " intDetailID, intUndone) values (?,?,?,?,?,1)"),
               {run, int(Cancel), kind, payMode, detailId});
}

void SaleSettleJournal::markUndone(qint64 run, int kind, int detailId)
{
    if (detailId > 0)
        db().exec(QStringLiteral("update SettleJournalBookings set intUndone=1 where intJournalID=? and intKind=?"
                                 " and intDetailID=? and ifnull(intAction,1)=?"),
                  {run, kind, detailId, int(Book)});
}

QList<SaleSettleJournal::Booking> SaleSettleJournal::bookings(qint64 run)
{
    QList<Booking> list;
    QSqlQuery q = db().query(QStringLiteral("select intID, ifnull(intAction,1), intKind, ifnull(intPayMode,0),"
                                            " ifnull(intCardID,0), ifnull(intAccountCate,0), ifnull(intDetailID,0),"
                                            " ifnull(decMoney,0), ifnull(vhrItems,''), ifnull(intUndone,0)"
                                            " from SettleJournalBookings where intJournalID=? order by intID"),
                             {run});
    while (q.next()) {
        Booking b;
        b.row = q.value(0).toLongLong();
        b.action = q.value(1).toInt();
        b.kind = q.value(2).toInt();
        b.payMode = q.value(3).toInt();
        b.card = q.value(4).toInt();
        b.accountCate = q.value(5).toInt();
        b.detailId = q.value(6).toInt();
        b.money = q.value(7).toDouble();
        b.items = q.value(8).toString();
        b.undone = q.value(9).toInt() != 0;
        list.append(b);
    }
    return list;
}

} // namespace quellix
