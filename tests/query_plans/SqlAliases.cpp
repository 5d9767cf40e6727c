#include "SqlAliases.h"

#include <QList>
#include <QSet>

namespace quellix::test {
namespace {

struct Token
{
    enum Kind { Word, QuotedName, Text, Mark };
    Kind kind;
    QString text; // a quoted name without its quotes; a word as written
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The statement cut into words, quoted names, string constants and single
// marks; comments dropped. A string constant's text never counts as SQL.
QList<Token> tokensOf(const QString &sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closing = [&](QChar open) {
        return open == QLatin1Char('[') ? QLatin1Char(']') : open;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            // Quoted: a doubled closing quote stands for itself.
            const QChar close = closing(c);
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.append({c == QLatin1Char('\'') ? Token::Text : Token::QuotedName, text});
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Token::Word, sql.mid(start, i - start)});
        } else {
            out.append({Token::Mark, QString(c)});
            ++i;
        }
    }
    return out;
}

// Words that follow a table in a from list or a join without being its
// alias.
const QSet<QString> &notAnAlias()
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char *k : {"where", "on", "using", "join", "left", "right", "full", "inner", "outer", "cross",
                              "natural", "group", "order", "limit", "offset", "union", "except", "intersect", "window",
                              "having", "indexed", "not", "set", "values", "select", "default", "returning", "do",
                              "from", "as", "and", "or", "when", "then", "else", "end", "on"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    return words;
}

class AliasReader
{
public:
    explicit AliasReader(const QString &sql) : m_t(tokensOf(sql)) {}

    QHash<QString, QStringList> read()
    {
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            if (m_t[i].kind != Token::Word)
                continue;
            const QString w = m_t[i].text.toLower();
            if (w == QLatin1String("from") && !isDistinctFrom(i))
                fromList(i + 1, true);
            else if (w == QLatin1String("join"))
                fromList(i + 1, true);
            else if (w == QLatin1String("update") && !isUpsert(i))
                fromList(skipConflictClause(i + 1), false);
            else if (w == QLatin1String("into"))
                fromList(i + 1, false);
        }
        return m_out;
    }

private:
    bool word(qsizetype i, const char *w) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].kind == Token::Word
            && m_t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool mark(qsizetype i, char m) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].kind == Token::Mark && m_t[i].text == QLatin1Char(m);
    }
    bool name(qsizetype i) const
    {
        return i < m_t.size() && (m_t[i].kind == Token::QuotedName || m_t[i].kind == Token::Word);
    }
    // "a is [not] distinct from b" compares; it names no table.
    bool isDistinctFrom(qsizetype i) const
    {
        return word(i - 1, "distinct") && (word(i - 2, "is") || (word(i - 2, "not") && word(i - 3, "is")));
    }
    // "on conflict ... do update set" changes the row inserted.
    bool isUpsert(qsizetype i) const { return word(i - 1, "do"); }
    qsizetype skipConflictClause(qsizetype i) const { return word(i, "or") ? i + 2 : i; }
    // The token after the parenthesis opened at `i`.
    qsizetype pastParens(qsizetype i) const
    {
        int depth = 0;
        for (; i < m_t.size(); ++i) {
            if (mark(i, '('))
                ++depth;
            else if (mark(i, ')') && --depth == 0)
                return i + 1;
        }
        return i;
    }

    // The tables of a from list (or the one table of an update or insert)
    // beginning at `i`: each a name or a parenthesised select, with its
    // alias, then a join's condition, then a comma and the next.
    void fromList(qsizetype i, bool list)
    {
        while (i < m_t.size()) {
            QString table;
            if (mark(i, '(')) {
                i = pastParens(i); // a select of its own: its from list is read where it stands
            } else if (name(i) && !(m_t[i].kind == Token::Word && notAnAlias().contains(m_t[i].text.toLower()))) {
                table = m_t[i].text;
                ++i;
                if (mark(i, '.') && name(i + 1)) { // schema.table
                    table = m_t[i + 1].text;
                    i += 2;
                }
                if (list && mark(i, '(')) // a table-valued function's arguments
                    i = pastParens(i);
            } else {
                return;
            }
            QString alias;
            if (word(i, "as") && name(i + 1)) {
                alias = m_t[i + 1].text;
                i += 2;
            } else if (list && name(i) && !(m_t[i].kind == Token::Word && notAnAlias().contains(m_t[i].text.toLower()))) {
                alias = m_t[i].text;
                ++i;
            }
            if (!table.isEmpty() && !alias.isEmpty() && alias.compare(table, Qt::CaseInsensitive) != 0) {
                QStringList &tables = m_out[alias.toLower()];
                if (!tables.contains(table, Qt::CaseInsensitive))
                    tables.append(table);
            }
            if (!list)
                return;
            if (word(i, "indexed") && name(i + 1) && name(i + 2))
                i += 3;
            else if (word(i, "not") && word(i + 1, "indexed"))
                i += 2;
            // A join's condition runs to the next comma, join or clause at its own depth.
            if (word(i, "using") && mark(i + 1, '(')) {
                i = pastParens(i + 1);
            } else if (word(i, "on")) {
                ++i;
                while (i < m_t.size() && !mark(i, ',') && !mark(i, ')') && !mark(i, ';') && !endsCondition(i))
                    i = mark(i, '(') ? pastParens(i) : i + 1;
            }
            if (!mark(i, ','))
                return;
            ++i;
        }
    }
    bool endsCondition(qsizetype i) const
    {
        static const QSet<QString> words = [] {
            QSet<QString> w;
            for (const char *k : {"join", "left", "right", "full", "inner", "cross", "natural", "where", "group", "order",
                                  "limit", "union", "except", "intersect", "window", "having", "returning"})
                w.insert(QString::fromLatin1(k));
            return w;
        }();
        return m_t[i].kind == Token::Word && words.contains(m_t[i].text.toLower());
    }

    const QList<Token> m_t;
    QHash<QString, QStringList> m_out;
};

} // namespace

QHash<QString, QStringList> aliasesOf(const QString &sql)
{
    return AliasReader(sql).read();
}

} // namespace quellix::test
