/*
 * Keeps the open transfer steps as rows of Material_AllotJournal, written over the connection
 * given at construction. Add, Remove and NoteError open no transaction of their own, so a row
 * stands or falls with the caller's stock booking. Add answers the id by which the caller later
 * notes an error on the row or deletes it.
 */
#include "AllotJournal.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

int AllotJournal::Add(int kind, const QString &opKey, int serverId, int relateShopId, const QDate &billDate)
{
    m_db.exec(QStringLiteral("insert into Material_AllotJournal (intKind, vhrOPKey, intServerID, intRelateShopID, dtmBillDate,"
                             " dtmCreateTime, vhrLastError) values (?, ?, ?, ?, ?, ?, '')"),
              {kind, opKey, serverId, relateShopId, billDate.toString(QStringLiteral("yyyy-MM-dd")), m_now()});
    // Read straight after the insert, before another insert on this connection can change it.
    return int(m_db.lastInsertId());
}

void AllotJournal::Remove(int id) { m_db.exec(QStringLiteral("delete from Material_AllotJournal where intID=?"), {id}); }

void AllotJournal::NoteError(int id, const QString &text)
{
    m_db.exec(QStringLiteral("update Material_AllotJournal set vhrLastError=? where intID=?"), {text, id});
}

QList<AllotJournal::Entry> AllotJournal::Pending()
{
    QList<Entry> entries;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intKind, vhrOPKey, intServerID, intRelateShopID, dtmBillDate,"
                                            " vhrLastError from Material_AllotJournal order by intID"));
    // Ascending ids give the oldest step first. A date read back as "2024-03-05T00:00:00" is cut
    // to "2024-03-05" before parsing.
    while (q.next())
        entries.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt(), q.value(4).toInt(),
                        QDate::fromString(q.value(5).toString().left(10), QStringLiteral("yyyy-MM-dd")),
                        q.value(6).toString()});
    return entries;
}

int AllotJournal::PendingCount() { return m_db.scalar(QStringLiteral("select count(*) from Material_AllotJournal")).toInt(); }

} // namespace quellix
