#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
    // For a statement completed at run time, the pieces of the expression
    // that builds it: text where the code has a literal, and a hole (with
    // the code that fills it) where a value comes in at run time. Empty
    // when the literal only continues a statement begun elsewhere.
    struct Piece
    {
        QString text;
        bool hole = false;
        // Literals inside the hole's code (the branches of a ?:), the
        // likeliest values it takes.
        QStringList literals;
    };
    QList<Piece> pieces;
    // The literals of the file that are a single name (tables, columns).
    QStringList names;
};

// The statement a run-time built literal stands for, its holes filled with
// representative values: each hole takes in turn the literals in its own
// code (or the text its name was given), then a bound value, a condition,
// a table named in the file (where `tables` knows it), nothing and a column;
// the first completion `prepares` accepts is answered. Empty when none is.
QString completedStatement(const SqlLiteral &literal, const std::function<bool(const QString &)> &prepares,
                           const std::function<bool(const QString &)> &tables = {});

// Every literal of the .cpp files under the folders given (recursively)
// whose text starts with an SQL verb.
QList<SqlLiteral> gatherSqlLiterals(const QString &sourceRoot, const QStringList &folders);

// The literals of one source text (exposed for the scanner's own test).
QList<SqlLiteral> sqlLiteralsOf(const QString &source, const QString &file);

// The statement with its white space folded to single blanks.
QString normalisedSql(const QString &text);

} // namespace quellix::test
