/*
 * Finds neighbouring keys of one table by asking the database for the min or max of the key
 * column, optionally limited to keys below or above a given one. The public getters differ only in
 * the aggregate and comparison they hand to run, which builds, executes and reads the query. Table
 * and key names go into the SQL as text, since identifiers cannot be bound, so each is checked
 * before it is stored.
 */
#include "TDBTableEx.h"

#include "core/tools/Exceptions.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace quellix {
namespace {

QString checkedIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("Invalid identifier '%1'").arg(name));
    return name;
}

} // namespace

TDBTableEx::TDBTableEx(const QSqlDatabase &db, const QString &tableName, const QString &keyField)
    : m_db(db), m_table(checkedIdentifier(tableName)), m_key(checkedIdentifier(keyField))
{
}

void TDBTableEx::SetTableName(const QString &tableName)
{
    m_table = checkedIdentifier(tableName);
}

void TDBTableEx::SetKeyField(const QString &keyField)
{
    m_key = checkedIdentifier(keyField);
}

int TDBTableEx::run(const char *aggregate, const char *compare, int n) const
{
    QString sql = QStringLiteral("select %1(%2) as %2 from %3").arg(QLatin1String(aggregate), m_key, m_table);
    if (compare)
        sql += QStringLiteral("\nwhere %1 %2 :n").arg(m_key, QLatin1String(compare));
    QSqlQuery q(m_db);
    q.prepare(sql);
    if (compare)
        q.bindValue(QStringLiteral(":n"), n);
    if (!q.exec())
        throw Exception(q.lastError().text());
    // An aggregate without "group by" gives one row even when no key matched, holding null, so the
    // null test is what yields 0.
    if (!q.next() || q.value(0).isNull())
        return 0;
    return q.value(0).toInt();
}

int TDBTableEx::GetFirstKey() const { return run("min", nullptr, 0); }
int TDBTableEx::GetLastKey() const { return run("max", nullptr, 0); }
int TDBTableEx::GetPriorKey(int n) const { return run("max", "<", n); }
int TDBTableEx::GetNextKey(int n) const { return run("min", ">", n); }

} // namespace quellix
