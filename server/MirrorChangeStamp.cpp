#include "MirrorChangeStamp.h"

#include "MemberServiceData.h"
#include "MirrorAccountIds.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace quellix {

namespace {

using D = MemberServiceData;
using Ids = MirrorAccountIds;

// The server tables whose rows the shops' mirror is made of, for each the
// mirror rows (table number, key) a deleted row takes with it, and the shop
// the row belonged to (NULL: a list every chain mirrors).
struct Mirrored
{
    const char *table;
    QList<QPair<int, QString>> deletes;
    const char *shop;
    // The key the change list knows a changed row by (of the row's own
    // table), and the rows of other tables whose mirror rows the change
    // alters too: SQL giving (table, key) pairs, ROW standing for NEW or OLD.
    const char *key;
    const char *alsoChanged;
};

QList<Mirrored> mirroredTables()
{
    const QString money = QString::number(Ids::MoneyBase), points = QString::number(Ids::PointsBase),
                  credit = QString::number(Ids::CreditBase);
    const char *cardShop = "(SELECT ShopID FROM SvrCards WHERE ID=OLD.CardID)";
    return {
        // A card's row and its money account carry its type's kind and rates.
        {"SvrCardTypes", {{10, QStringLiteral("OLD.ID")}}, "OLD.ShopID", "ID",
         "SELECT 'SvrCards', ID FROM SvrCards WHERE CardTypeID=ROW.ID"},
        {"SvrExtraAccountCates", {{69, QStringLiteral("OLD.ID")}}, "NULL", "ID", nullptr},
        {"SvrMembers", {{9, QStringLiteral("OLD.ID")}}, "OLD.ShopID", "ID", nullptr},
        // The member's row names its credit account and limit.
        {"SvrCreditAccounts", {{15, credit + QStringLiteral("+OLD.MemberID")}}, "(SELECT ShopID FROM SvrMembers WHERE ID=OLD.MemberID)",
         "MemberID", "SELECT 'SvrMembers', ROW.MemberID"},
        {"SvrCards", {{12, QStringLiteral("OLD.ID")}, {15, money + QStringLiteral("+OLD.ID")}, {15, points + QStringLiteral("+OLD.ID")}},
         "OLD.ShopID", "ID", nullptr},
        {"SvrCardPackages", {{67, QStringLiteral("OLD.ID")}}, cardShop, "ID", nullptr},
        {"SvrCardAccounts", {{41, QStringLiteral("OLD.ID")}, {15, QStringLiteral("OLD.ID")}}, cardShop, "ID", nullptr},
    };
}

const char *const kEvents[] = {"INSERT", "UPDATE", "DELETE"};

const QString kHandedOutKey = QStringLiteral("Mirror.HandedOutStamp");
// The stamp from which the change list is whole: a shop whose download is
// older may miss rows changed before the list was kept.
const QString kChangesSinceKey = QStringLiteral("Mirror.ChangesSince");

// The change list: one row per mirrored row changed, with the stamp of its
// last change, so a download since a stamp reads only what moved after it.
// A row is kept once however often it changes, so the list never outgrows
// the data. Made once, in a step of its own; the old triggers, which keep
// no list, are replaced by the caller.
bool ensureChangeList(const QSqlDatabase &db)
{
    QSqlQuery have = D::exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='SvrMirrorChanges'"));
    if (have.next() && have.value(0).toInt() == 1)
        return false;
    have.finish();
    D::exec(db, QStringLiteral("CREATE TABLE SvrMirrorChanges (TableName TEXT NOT NULL, KeyID INTEGER NOT NULL, Stamp TEXT NOT NULL,"
                               " PRIMARY KEY (TableName, KeyID)) WITHOUT ROWID"));
    D::exec(db, QStringLiteral("CREATE INDEX SvrMirrorChangesByStamp ON SvrMirrorChanges (TableName, Stamp)"));
    // Every change until now is at or before the last stamp given or handed out.
    D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?,"
                               " max(ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), ''),"
                               " ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), '')))"),
            {kChangesSinceKey, MirrorChangeStamp::stampKey(), kHandedOutKey});
    return true;
}

} // namespace

void MirrorChangeStamp::ensure(const QSqlDatabase &db)
{
    const QList<Mirrored> mirrored = mirroredTables();
    const int triggerCount = int(mirrored.size() * std::size(kEvents));
    QSqlQuery have = D::exec(db, QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'MirrorStamp\\_%' ESCAPE '\\'),"
                                                " (SELECT count(*) FROM pragma_table_info('SvrMirrorDeletes') WHERE name='ShopID')"));
    have.next();
    const int triggers = have.value(0).toInt();
    const bool shopColumn = have.value(1).toInt() == 1;
    have.finish();
    const bool newList = ensureChangeList(db);
    if (triggers == triggerCount && shopColumn && !newList)
        return;
    // The rows the mirror must drop, with the stamp of their deletion and the
    // shop they belonged to: a chain hears only of its own rows going.
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrMirrorDeletes (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " TableNo INTEGER, KeyID INTEGER, Stamp TEXT)"));
    if (!shopColumn)
        D::exec(db, QStringLiteral("ALTER TABLE SvrMirrorDeletes ADD COLUMN ShopID INTEGER"));
    if (!shopColumn || newList) {
        // Triggers made before the column write rows without it, and those
        // made before the change list keep none.
        QSqlQuery old = D::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'MirrorStamp\\_%' ESCAPE '\\'"));
        QStringList names;
        while (old.next())
            names << old.value(0).toString();
        for (const QString &name : names)
            D::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(name));
    }
    QStringList tables;
    QSqlQuery existing = D::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (existing.next())
        tables << existing.value(0).toString();
    // The new stamp is now, but never before two seconds after the stamp last
    // handed out nor before the last change's. As no download hands out a
    // stamp later than two seconds before the bound, this keeps it within
    // maxAheadSeconds() of the clock (unless the clock is set back).
    const QString stamp = QStringLiteral(
        "INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES ('%1',"
        " max(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'),"
        " ifnull((SELECT datetime(vhrValue, '+2 seconds') FROM ServerValues WHERE vhrKey='%2'), ''),"
        " ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey='%1'), '')));")
                              .arg(stampKey(), kHandedOutKey);
    for (const Mirrored &m : mirrored) {
        if (!tables.contains(QLatin1String(m.table)))
            continue;
        for (const char *event : kEvents) {
            QString body = stamp;
            const QString row = QLatin1String(event) == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
            const QString changeStamp = QStringLiteral("(SELECT vhrValue FROM ServerValues WHERE vhrKey='%1')").arg(stampKey());
            // A deleted row leaves the change list: the delete list names it.
            if (row == QLatin1String("NEW"))
                body += QStringLiteral(" INSERT OR REPLACE INTO SvrMirrorChanges (TableName, KeyID, Stamp) VALUES ('%1', NEW.%2, %3);")
                            .arg(QLatin1String(m.table), QLatin1String(m.key), changeStamp);
            else
                body += QStringLiteral(" DELETE FROM SvrMirrorChanges WHERE TableName='%1' AND KeyID=OLD.%2;")
                            .arg(QLatin1String(m.table), QLatin1String(m.key));
            if (m.alsoChanged)
                body += QStringLiteral(" INSERT OR REPLACE INTO SvrMirrorChanges (TableName, KeyID, Stamp) SELECT *, %1 FROM (%2);")
                            .arg(changeStamp, QString::fromLatin1(m.alsoChanged).replace(QStringLiteral("ROW."), row + QLatin1Char('.')));
            if (QLatin1String(event) == QLatin1String("DELETE"))
                for (const auto &[number, key] : m.deletes)
                    body += QStringLiteral(" INSERT INTO SvrMirrorDeletes (TableNo, KeyID, Stamp, ShopID) VALUES (%1, %2,"
                                           " (SELECT vhrValue FROM ServerValues WHERE vhrKey='%3'), %4);")
                                .arg(number)
                                .arg(key, stampKey(), QLatin1String(m.shop));
            D::exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS MirrorStamp_%1_%2 AFTER %2 ON %1 BEGIN %3 END")
                            .arg(QLatin1String(m.table), QLatin1String(event), body));
        }
    }
}

QString MirrorChangeStamp::deletesFromSql(const QString &chainShops)
{
    // A row whose shop was gone before it (NULL) is named to every chain:
    // only its number is told, and a chain that mirrors it must drop it.
    return QStringLiteral("SvrMirrorDeletes WHERE Stamp>ifnull(?, '') AND (ShopID IS NULL OR ShopID%1)").arg(chainShops);
}

QString MirrorChangeStamp::changedSql(const char *table)
{
    return QStringLiteral("(SELECT KeyID FROM SvrMirrorChanges WHERE TableName='%1' AND Stamp>?)").arg(QLatin1String(table));
}

qint64 MirrorChangeStamp::changedCount(const QSqlDatabase &db, const QString &since)
{
    // Table by table, so each count reads only its part of the stamp index.
    QStringList counts;
    QVariantList values;
    for (const Mirrored &m : mirroredTables()) {
        counts << QStringLiteral("(SELECT count(*) FROM SvrMirrorChanges WHERE TableName='%1' AND Stamp>?)").arg(QLatin1String(m.table));
        values << since;
    }
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ") + counts.join(QLatin1Char('+')), values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool MirrorChangeStamp::changesKnownSince(const QSqlDatabase &db, const QString &since)
{
    if (since.isEmpty())
        return false;
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), '')"), {kChangesSinceKey});
    // The time texts sort as the times do.
    return q.next() && since >= q.value(0).toString();
}

QString MirrorChangeStamp::handOut(const QSqlDatabase &db)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), ''),"
                                             " ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), '')"),
                          {stampKey(), kHandedOutKey});
    q.next();
    QString stamp = q.value(0).toString();
    const QString handed = q.value(1).toString();
    q.finish();
    // A change after this download is stamped two seconds past what it
    // hands out: handing out no later than two seconds before the bound
    // keeps every stamp within the bound of the clock, however many
    // downloads and changes follow each other. A download that hands out
    // less than the last change's stamp only makes the next one bring
    // those changes again.
    const QDateTime now = QDateTime::currentDateTime();
    const QString latest = now.addSecs(maxAheadSeconds() - 2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (stamp.isEmpty())
        stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The time texts sort as the times do.
    stamp = std::min(stamp, latest);
    if (stamp > handed)
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"), {kHandedOutKey, stamp});
    return stamp;
}

} // namespace quellix
