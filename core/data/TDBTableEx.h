#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quellix {

// Steps through one table by its integer key (first, previous, next, last),
// for the record buttons of the bill forms. Does not own the connection.
class TDBTableEx
{
public:
    TDBTableEx(const QSqlDatabase &db, const QString &tableName, const QString &keyField);

    void SetConnection(const QSqlDatabase &db) { m_db = db; }
    // Table and key names come from the forms' own constants; anything that
    // is not a plain identifier is refused (quellix::Exception).
    void SetTableName(const QString &tableName);
    void SetKeyField(const QString &keyField);

    // Each answers the key, 0 when there is no such row; database errors raise.
    int GetFirstKey() const;
    int GetLastKey() const;
    int GetPriorKey(int n) const;
    int GetNextKey(int n) const;

private:
    int run(const char *aggregate, const char *compare, int n) const;

    QSqlDatabase m_db;
    QString m_table;
    QString m_key;
};

} // namespace quellix
