#pragma once

#include <QString>

namespace quellix::fyndel {

// Counts the statements of an SQL text without a database: a ';' ends a
// statement only outside quotes, quoted names, comments and PostgreSQL's
// dollar quotes. A look-up runs exactly one statement, and PostgreSQL would
// otherwise run every one it is handed.
class SqlStatementScan
{
public:
    // Statements holding more than blanks and comments; a trailing ';' adds
    // none.
    static int statementCount(const QString &sql);
};

} // namespace quellix::fyndel
