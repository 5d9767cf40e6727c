#include "SqlLiterals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace quellix::test {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The escapes SQL text in this code uses; anything else stands for itself.
QChar unescaped(QChar c)
{
    switch (c.unicode()) {
    case 'n': return QLatin1Char('\n');
    case 't': return QLatin1Char('\t');
    case 'r': return QLatin1Char('\r');
    default: return c;
    }
}

bool startsWithSqlVerb(const QString &text)
{
    static const QRegularExpression verb(QStringLiteral("^\\s*(select|update|delete|insert|replace|with|create)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return verb.match(text).hasMatch();
}

// Skips spaces and comments from `i`; answers the first other position.
int skipBlank(const QString &s, int i)
{
    const int n = s.size();
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("//")) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Skips spaces, comments and closing brackets (of QStringLiteral(...) and
// the like) backwards from `i`; answers the last other position.
int skipBlankBack(const QString &s, int i)
{
    while (i >= 0 && (s[i].isSpace() || s[i] == QLatin1Char('(')))
        --i;
    return i;
}

bool followedByRunTimePart(const QString &s, int i)
{
    const int n = s.size();
    for (;;) {
        i = skipBlank(s, i);
        if (i < n && s[i] == QLatin1Char(')')) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= n)
        return false;
    if (s[i] == QLatin1Char('+'))
        return true;
    return s.mid(i, 5) == QLatin1String(".arg(");
}

bool precededByRunTimePart(const QString &s, int start)
{
    int i = skipBlankBack(s, start - 1);
    // QStringLiteral / QLatin1String and the like before the bracket.
    while (i >= 0 && isIdentChar(s[i]))
        --i;
    i = skipBlankBack(s, i);
    return i >= 0 && (s[i] == QLatin1Char('+') || (s[i] == QLatin1Char('=') && i > 0 && s[i - 1] == QLatin1Char('+')));
}

} // namespace

QList<SqlLiteral> sqlLiteralsOf(const QString &s, const QString &file)
{
    QList<SqlLiteral> out;
    const int n = s.size();
    int i = 0;
    int line = 1;
    int lineCounted = 0;
    auto lineAt = [&](int pos) {
        line += s.mid(lineCounted, pos - lineCounted).count(QLatin1Char('\n'));
        lineCounted = pos;
        return line;
    };
    bool open = false;
    int groupStart = 0;
    SqlLiteral current;
    auto close = [&](int end) {
        if (!open)
            return;
        open = false;
        if (!startsWithSqlVerb(current.text))
            return;
        current.builtAtRunTime = followedByRunTimePart(s, end) || precededByRunTimePart(s, groupStart);
        out.append(current);
    };
    while (i < n) {
        const QChar c = s[i];
        if (s.mid(i, 2) == QLatin1String("//") || s.mid(i, 2) == QLatin1String("/*")) {
            i = skipBlank(s, i);
            continue;
        }
        QString literal;
        int literalStart = i;
        if (c == QLatin1Char('R') && i + 1 < n && s[i + 1] == QLatin1Char('"') && (i == 0 || !isIdentChar(s[i - 1]))) {
            const int paren = s.indexOf(QLatin1Char('('), i + 2);
            const QString delimiter = s.mid(i + 2, paren - i - 2);
            const QString closing = QLatin1Char(')') + delimiter + QLatin1Char('"');
            const int end = s.indexOf(closing, paren);
            literal = s.mid(paren + 1, end - paren - 1);
            i = end + closing.size();
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && s[j] != QLatin1Char('"')) {
                if (s[j] == QLatin1Char('\\') && j + 1 < n) {
                    literal += unescaped(s[j + 1]);
                    j += 2;
                } else {
                    literal += s[j++];
                }
            }
            i = j + 1;
        } else if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && s[j] != QLatin1Char('\''))
                j += s[j] == QLatin1Char('\\') ? 2 : 1;
            close(i);
            i = j + 1;
            continue;
        } else {
            if (!c.isSpace())
                close(i);
            ++i;
            continue;
        }
        if (open) {
            current.text += literal;
        } else {
            open = true;
            groupStart = literalStart;
            current = SqlLiteral{file, lineAt(literalStart), literal, false};
        }
    }
    close(n);
    return out;
}

QList<SqlLiteral> gatherSqlLiterals(const QString &sourceRoot, const QStringList &folders)
{
    QList<SqlLiteral> out;
    const QDir root(sourceRoot);
    for (const QString &folder : folders) {
        QStringList files;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            out.append(sqlLiteralsOf(QString::fromUtf8(f.readAll()), root.relativeFilePath(path)));
        }
    }
    return out;
}

QString normalisedSql(const QString &text) { return text.simplified(); }

} // namespace quellix::test
