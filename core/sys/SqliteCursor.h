#pragma once

#include "core/data/SheetRows.h"

#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace quellix {

class DbConnection;

// A read-only statement stepped straight on the connection's own SQLite
// handle, its cells read as the numbers and texts they are, without the
// QVariant Qt SQL makes of every cell of every row. For the reports that
// read millions of cells. The program links the very SQLite library the Qt
// driver uses (the system's), so the handle is shared safely.
//
// Values are bound by position as DbConnection::query() binds them; a
// cell reads back as query() would give it (INTEGER a qlonglong, REAL a
// double, TEXT a QString, BLOB a QByteArray). Failures raise DbError through
// the connection, as its own statements do.
class SqliteCursor
{
public:
    SqliteCursor(DbConnection &db, const QString &sql, const QVariantList &params = {});
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    int columnCount() const;
    QString columnName(int column) const;

    // Steps to the next row; false after the last.
    bool next();

    bool isNull(int column) const;
    // The cell holds a whole number (SQLite's INTEGER).
    bool isInteger(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // The cell as the store keeps it; each distinct text is converted and
    // kept in `store` once, however many rows repeat it.
    SheetCell cell(int column, SheetRowStore &store);
    // The cell as query() gives it (a null: an empty value).
    QVariant value(int column) const;

    // The rows left, as SheetRows::Read gives them.
    SheetRows readAll();

private:
    [[noreturn]] void raise();

    DbConnection &m_db;
    QString m_sql;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    // The texts already kept in one store, by their bytes.
    struct Texts;
    std::unique_ptr<Texts> m_texts;
};

} // namespace quellix
