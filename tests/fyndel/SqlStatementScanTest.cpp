/*
 * Checks statementCount against a table of SQL texts: a semicolon separates statements only
 * outside quotes, brackets, dollar quotes and comments, and a piece holding only blanks or
 * comments counts as none.
 */
#include "fyndel/SqlStatementScan.h"

#include <gtest/gtest.h>

using namespace quellix::fyndel;

TEST(SqlStatementScan, SemicolonsCountOnlyOutsideQuotesAndComments)
{
    // The C++ literal halves the backslashes: E'\\' reaches the scan as E'\', whose escaped quote
    // keeps the string open up to the last quote, giving 1, while E'\\\\' closes at once, giving
    // 2.
    struct Case { const char *sql; int statements; } cases[] = {
        {"SELECT 1", 1},
        {"SELECT 1;", 1},
        {"  SELECT 1 ;  ;\n -- done\n", 1},
        {"SELECT 1; DELETE FROM t", 2},
        {"select * from t;delete from t;", 2},
        {"SELECT ';' AS a", 1},
        {"SELECT 'it''s; fine'", 1},
        {"SELECT \"a;b\" FROM t", 1},
        {"SELECT [a;b] FROM t", 1},
        {"SELECT `a;b` FROM t", 1},
        {"SELECT 1 -- ; DELETE FROM t", 1},
        {"SELECT 1 /* ; DELETE FROM t */", 1},
        {"SELECT 1 /* outer /* inner */ ; still comment */", 1},
        {"SELECT $$a;b$$", 1},
        {"SELECT $tag$ $$ ; $tag$", 1},
        {"SELECT $1; DELETE FROM t", 2}, // a parameter, not a dollar quote
        {"SELECT E'\\'; DELETE FROM t; --'", 1},
        {"SELECT E'\\\\'; DELETE FROM t", 2},
        {"SELECT 'x'; -- trailing comment only", 1},
        {"", 0},
        {" ; -- nothing", 0},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed SQL tells which row
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(SqlStatementScan::statementCount(QString::fromUtf8(c.sql)), c.statements) << c.sql;
}
