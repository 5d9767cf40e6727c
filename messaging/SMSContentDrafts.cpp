/*
 * Keeps SMS drafts in a database table. Open copies them into a MemTable, while Add, Save and
 * Delete write straight to the database, so a table opened earlier does not show their changes
 * until Open runs again.
 */
#include "SMSContentDrafts.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

SMSContentDrafts::SMSContentDrafts(DbConnection &db) : m_db(db) {}

void SMSContentDrafts::Open(MemTable &drafts)
{
    // Queried before the table is closed, so a query that throws leaves its old content.
    QSqlQuery q = m_db.query(QStringLiteral("select nID, sContent from SMS_ContentDraft order by nID"));
    drafts.close();
    drafts.setFields({{QStringLiteral("nID"), FieldType::Integer, 0, {}},
                      {QStringLiteral("sContent"), FieldType::WideString, 255, QStringLiteral("短信内容")}});
    drafts.open();
    while (q.next())
        drafts.appendRecord({q.value(0), q.value(1)});
    if (drafts.rowCount() > 0)
        drafts.moveTo(0);
}

int SMSContentDrafts::Add(const QString &content)
{
    m_db.exec(QStringLiteral("insert into SMS_ContentDraft (sContent) values (?)"), {content});
    // Read straight after the insert, before another one on this connection can replace it.
    return int(m_db.lastInsertId());
}

void SMSContentDrafts::Save(int id, const QString &content)
{
    m_db.exec(QStringLiteral("update SMS_ContentDraft set sContent=? where nID=?"), {content, id});
}

void SMSContentDrafts::Delete(int id) { m_db.exec(QStringLiteral("delete from SMS_ContentDraft where nID=?"), {id}); }

} // namespace quellix
