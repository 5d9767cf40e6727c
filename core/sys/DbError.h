#pragma once

#include "core/tools/Exceptions.h"

#include <QString>

namespace quellix {

// A failure of the database: the message is the driver's own text, so forms
// show what the database said. The statement is kept for the log only; bound
// values are never kept (they may be passwords).
class DbError : public Exception
{
public:
    DbError(QString message, QString sql = {}, int nativeCode = 0)
        : Exception(std::move(message)), m_sql(std::move(sql)), m_nativeCode(nativeCode)
    {
    }
    const QString &sql() const noexcept { return m_sql; }
    // SQLite's primary result code (SQLITE_BUSY 5, SQLITE_NOTADB 26, ...), 0 when unknown.
    int nativeCode() const noexcept { return m_nativeCode; }

private:
    QString m_sql;
    int m_nativeCode;
};

} // namespace quellix
