#include "MirrorChangeStamp.h"

#include "MemberServiceData.h"
#include "MirrorAccountIds.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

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
};

QList<Mirrored> mirroredTables()
{
    const QString money = QString::number(Ids::MoneyBase), points = QString::number(Ids::PointsBase),
                  credit = QString::number(Ids::CreditBase);
    const char *cardShop = "(SELECT ShopID FROM SvrCards WHERE ID=OLD.CardID)";
    return {
        {"SvrCardTypes", {{10, QStringLiteral("OLD.ID")}}, "OLD.ShopID"},
        {"SvrExtraAccountCates", {{69, QStringLiteral("OLD.ID")}}, "NULL"},
        {"SvrMembers", {{9, QStringLiteral("OLD.ID")}}, "OLD.ShopID"},
        {"SvrCreditAccounts", {{15, credit + QStringLiteral("+OLD.MemberID")}}, "(SELECT ShopID FROM SvrMembers WHERE ID=OLD.MemberID)"},
        {"SvrCards", {{12, QStringLiteral("OLD.ID")}, {15, money + QStringLiteral("+OLD.ID")}, {15, points + QStringLiteral("+OLD.ID")}},
         "OLD.ShopID"},
        {"SvrCardPackages", {{67, QStringLiteral("OLD.ID")}}, cardShop},
        {"SvrCardAccounts", {{41, QStringLiteral("OLD.ID")}, {15, QStringLiteral("OLD.ID")}}, cardShop},
    };
}

const char *const kEvents[] = {"INSERT", "UPDATE", "DELETE"};

const QString kHandedOutKey = QStringLiteral("Mirror.HandedOutStamp");

} // namespace

void MirrorChangeStamp::ensure(const QSqlDatabase &db)
{
    const QList<Mirrored> mirrored = mirroredTables();
    const int triggerCount = int(mirrored.size() * std::size(kEvents));
    QSqlQuery have = D::exec(db, QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'MirrorStamp\\_%' ESCAPE '\\'),"
                                                " (SELECT count(*) FROM pragma_table_info('SvrMirrorDeletes') WHERE name='ShopID')"));
    if (have.next() && have.value(0).toInt() == triggerCount && have.value(1).toInt() == 1)
        return;
    // The rows the mirror must drop, with the stamp of their deletion and the
    // shop they belonged to: a chain hears only of its own rows going.
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrMirrorDeletes (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " TableNo INTEGER, KeyID INTEGER, Stamp TEXT)"));
    if (have.value(1).toInt() == 0) {
        D::exec(db, QStringLiteral("ALTER TABLE SvrMirrorDeletes ADD COLUMN ShopID INTEGER"));
        // Triggers made before the column write rows without it.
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
    // handed out nor before the last change's.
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

QString MirrorChangeStamp::deletesSql(const QString &chainShops)
{
    // A row whose shop was gone before it (NULL) is named to every chain:
    // only its number is told, and a chain that mirrors it must drop it.
    return QStringLiteral("SELECT ID AS intID, TableNo AS intType, KeyID AS intKeyID FROM SvrMirrorDeletes"
                          " WHERE Stamp>ifnull(?, '') AND (ShopID IS NULL OR ShopID%1) ORDER BY ID")
        .arg(chainShops);
}

QString MirrorChangeStamp::handOut(const QSqlDatabase &db)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), ''),"
                                             " ifnull((SELECT vhrValue FROM ServerValues WHERE vhrKey=?), '')"),
                          {stampKey(), kHandedOutKey});
    q.next();
    QString stamp = q.value(0).toString();
    const QString handed = q.value(1).toString();
    if (stamp.isEmpty())
        stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The time texts sort as the times do.
    if (stamp > handed)
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"), {kHandedOutKey, stamp});
    return stamp;
}

} // namespace quellix
