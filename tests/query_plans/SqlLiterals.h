#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quellix::test {

// One SQL statement as it is written in a source file: the string literals
// that follow one another with nothing but spaces and comments between them,
// joined as the compiler joins them.
struct SqlLiteral
{
    QString file;      // relative to the source root
    int line = 0;
    QString text;
    // Completed at run time: a piece is added with "+" or filled in with
    // .arg(), so the text alone is not the statement that runs.
    bool builtAtRunTime = false;
};

// Every literal of the .cpp files under the folders given (recursively)
// whose text starts with an SQL verb.
QList<SqlLiteral> gatherSqlLiterals(const QString &sourceRoot, const QStringList &folders);

// The literals of one source text (exposed for the scanner's own test).
QList<SqlLiteral> sqlLiteralsOf(const QString &source, const QString &file);

// The statement with its white space folded to single blanks.
QString normalisedSql(const QString &text);

} // namespace quellix::test
