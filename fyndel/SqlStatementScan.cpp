#include "SqlStatementScan.h"

namespace quellix::fyndel {
namespace {

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a quoted text opened at `i` by `close`; a doubled closing
// character stands for itself. With `backslash`, '\' escapes the next one.
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close, bool backslash)
{
    const qsizetype n = s.size();
    for (++i; i < n; ++i) {
        if (backslash && s[i] == u'\\') {
            ++i;
        } else if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close && close != u']') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return n;
}

// Block comments nest in PostgreSQL; taking them as nested errs, for SQLite,
// towards fewer statements, and SQLite runs only the first one anyway.
qsizetype skipBlockComment(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    int depth = 0;
    while (i < n) {
        if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

// "$tag$" opening a dollar quote at `i`, or an empty text when the '$' is a
// parameter ("$1") or part of a name.
QString dollarTag(const QString &s, qsizetype i)
{
    if (i > 0 && isIdentifierChar(s[i - 1]))
        return {};
    qsizetype j = i + 1;
    const qsizetype n = s.size();
    if (j < n && s[j].isDigit())
        return {};
    while (j < n && s[j] != u'$') {
        if (!(s[j].isLetterOrNumber() || s[j] == u'_'))
            return {};
        ++j;
    }
    return j < n ? s.mid(i, j - i + 1) : QString();
}

} // namespace

int SqlStatementScan::statementCount(const QString &sql)
{
    const qsizetype n = sql.size();
    int count = 0;
    bool current = false; // the statement being read holds something
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u';') {
            if (current)
                ++count;
            current = false;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = skipBlockComment(sql, i);
        } else {
            current = true;
            if (c == u'\'') {
                // E'...' takes backslash escapes in PostgreSQL.
                const bool escaped = i > 0 && (sql[i - 1] == u'e' || sql[i - 1] == u'E')
                    && (i < 2 || !isIdentifierChar(sql[i - 2]));
                i = skipQuoted(sql, i, u'\'', escaped);
            } else if (c == u'"' || c == u'`') {
                i = skipQuoted(sql, i, c, false);
            } else if (c == u'[') {
                i = skipQuoted(sql, i, u']', false);
            } else if (c == u'$') {
                const QString tag = dollarTag(sql, i);
                if (tag.isEmpty()) {
                    ++i;
                } else {
                    const qsizetype end = sql.indexOf(tag, i + tag.size());
                    i = end < 0 ? n : end + tag.size();
                }
            } else {
                ++i;
            }
        }
    }
    return current ? count + 1 : count;
}

} // namespace quellix::fyndel
