#pragma once

#include <QSqlQuery>
#include <QVariant>

namespace quellix {

class DaoStatement;

// The rows of one opened statement, read forward. Closing it (or leaving its
// scope, whatever happens) ends the read, so no statement of the data module
// stays open between operations and holds the database's read snapshot.
class DaoCursor
{
public:
    DaoCursor(DaoStatement &statement, QSqlQuery &query) : m_statement(&statement), m_query(&query) {}
    DaoCursor(DaoCursor &&other) noexcept : m_statement(other.m_statement), m_query(other.m_query)
    {
        other.m_statement = nullptr;
        other.m_query = nullptr;
    }
    DaoCursor(const DaoCursor &) = delete;
    DaoCursor &operator=(const DaoCursor &) = delete;
    DaoCursor &operator=(DaoCursor &&) = delete;
    ~DaoCursor() { close(); }

    // Moves to the next row; false after the last.
    bool next() { return m_query && m_query->next(); }
    QVariant value(int column) const { return m_query->value(column); }
    QVariant value(const QString &column) const { return m_query->value(column); }
    bool isNull(int column) const { return m_query->isNull(column); }
    bool isNull(const QString &column) const { return m_query->isNull(column); }
    QSqlQuery &query() { return *m_query; }

    void close();

private:
    DaoStatement *m_statement;
    QSqlQuery *m_query;
};

} // namespace quellix
