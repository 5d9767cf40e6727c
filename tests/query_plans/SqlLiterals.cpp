#include "SqlLiterals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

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
    // Comments before the verb are skipped, and so is the parenthesis of a
    // statement written as a sub-select.
    static const QRegularExpression verb(
        QStringLiteral("^\\s*(?:/\\*.*?\\*/\\s*|--[^\\n]*\\n\\s*)*\\(?\\s*(select|update|delete|insert|replace|with|create)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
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

// Reads the C++ expression that builds a statement, from the wrapper of
// its first literal to the end of the argument it is passed as: literals
// become text, .arg() fills %1.. with holes, every other operand of "+" is a
// hole. Good enough for the ways this code builds SQL; anything it cannot
// follow just becomes a hole.
class ExpressionReader
{
public:
    explicit ExpressionReader(const QString &s) : m_s(s), m_n(int(s.size())) {}

    QList<SqlLiteral::Piece> read(int start)
    {
        m_i = start;
        QList<SqlLiteral::Piece> out = expression();
        return out;
    }

private:
    using Pieces = QList<SqlLiteral::Piece>;

    QChar at(int i) const { return i < m_n ? m_s[i] : QChar(); }
    void blank() { m_i = skipBlank(m_s, m_i); }

    static void append(Pieces &to, const Pieces &more)
    {
        for (const SqlLiteral::Piece &p : more) {
            if (!p.hole && !to.isEmpty() && !to.last().hole)
                to.last().text += p.text;
            else
                to.append(p);
        }
    }

    // A string literal at m_i (plain or raw), or a char literal; false when
    // there is none.
    bool literal(QString &text)
    {
        blank();
        const QChar c = at(m_i);
        if (c == QLatin1Char('R') && at(m_i + 1) == QLatin1Char('"')) {
            const int paren = m_s.indexOf(QLatin1Char('('), m_i + 2);
            const QString closing = QLatin1Char(')') + m_s.mid(m_i + 2, paren - m_i - 2) + QLatin1Char('"');
            const int end = m_s.indexOf(closing, paren);
            text += m_s.mid(paren + 1, end - paren - 1);
            m_i = end + int(closing.size());
            return true;
        }
        if (c == QLatin1Char('u') && at(m_i + 1) == QLatin1Char('"'))
            ++m_i;
        if (at(m_i) != QLatin1Char('"') && at(m_i) != QLatin1Char('\''))
            return false;
        const QChar quote = at(m_i);
        int j = m_i + 1;
        while (j < m_n && m_s[j] != quote) {
            if (m_s[j] == QLatin1Char('\\') && j + 1 < m_n) {
                text += unescaped(m_s[j + 1]);
                j += 2;
            } else {
                text += m_s[j++];
            }
        }
        m_i = j + 1;
        return true;
    }

    // Skips a balanced run of code up to a "+" or an end at depth 0;
    // answers it.
    QString code()
    {
        const int from = m_i;
        int depth = 0;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                QString ignored;
                literal(ignored);
                continue;
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';')
                                      || (c == QLatin1Char('+') && at(m_i + 1) != QLatin1Char('+')))) {
                break;
            }
            ++m_i;
        }
        return m_s.mid(from, m_i - from);
    }

    static QStringList literalsIn(const QString &code)
    {
        QStringList out;
        ExpressionReader r(code);
        while (r.m_i < r.m_n) {
            QString text;
            if (r.literal(text)) {
                // Adjacent literals are one.
                for (;;) {
                    const int keep = r.m_i;
                    if (!r.literal(text)) {
                        r.m_i = keep;
                        break;
                    }
                }
                if (text.size() > 1)
                    out << text;
            } else {
                ++r.m_i;
            }
        }
        return out;
    }

    Pieces hole(const QString &code)
    {
        SqlLiteral::Piece p;
        p.hole = true;
        p.text = code.trimmed();
        p.literals = literalsIn(code);
        // A name given its text earlier in the file (a constant, a local)
        // stands for that text, when the text is known whole.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_]\\w*$"));
        static const QRegularExpression call(QStringLiteral("^(?:[A-Za-z_]\\w*::)*([A-Za-z_]\\w*)\\(\\)$"));
        if (m_depth < 3 && name.match(p.text).hasMatch()) {
            const QString defined = definitionOf(p.text);
            if (!defined.isNull())
                p.literals.prepend(defined);
        } else if (const auto m = call.match(p.text); m_depth < 3 && m.hasMatch()) {
            // A function of the file that answers its statement whole.
            const QString defined = returnedBy(m.captured(1));
            if (!defined.isNull())
                p.literals.prepend(defined);
        }
        return {p};
    }

    // The text a function of this file returns, when its body is a single
    // return of literals; null otherwise.
    QString returnedBy(const QString &function)
    {
        const QRegularExpression def(QStringLiteral("\\b%1\\s*\\([^)]*\\)\\s*(?:const\\s*)?\\{\\s*return\\s+")
                                         .arg(QRegularExpression::escape(function)));
        const auto m = def.match(m_s);
        if (!m.hasMatch())
            return QString();
        return textAt(m.capturedEnd());
    }

    QString textAt(int position)
    {
        ExpressionReader r(m_s);
        r.m_depth = m_depth + 1;
        r.m_i = position;
        const Pieces pieces = r.expression();
        QString text;
        for (const SqlLiteral::Piece &piece : pieces) {
            if (piece.hole) {
                if (piece.literals.isEmpty())
                    return QString();
                text += piece.literals.first();
            } else {
                text += piece.text;
            }
        }
        return text;
    }

    // The text a name was last given before this point, when it is made of
    // literals (and names given such text) only; null otherwise.
    QString definitionOf(const QString &identifier)
    {
        const QRegularExpression def(QStringLiteral("\\b%1\\s*(=|\\()\\s*(?=[QR\"u(])")
                                         .arg(QRegularExpression::escape(identifier)));
        int at = -1, end = -1;
        for (auto it = def.globalMatch(m_s.left(m_i)); it.hasNext();) {
            const auto m = it.next();
            // Not a comparison, and not a call's argument list.
            if (m.capturedStart() > 0 && m_s[m.capturedStart() - 1] == QLatin1Char('.'))
                continue;
            at = m.capturedStart();
            end = m.capturedEnd();
        }
        if (at < 0)
            return QString();
        return textAt(end);
    }

    // One operand: a (wrapped) literal with its .arg() calls, or code.
    Pieces operand()
    {
        blank();
        static const QStringList wrappers = {QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                             QStringLiteral("QString"),        QStringLiteral("QLatin1Char"),
                                             QStringLiteral("QLatin1StringView"), QStringLiteral("QStringView")};
        Pieces out;
        bool readOne = false;
        for (const QString &w : wrappers) {
            if (m_s.mid(m_i, w.size()) == w && at(m_i + int(w.size())) == QLatin1Char('(')) {
                const int keep = m_i;
                m_i += int(w.size()) + 1;
                out = expression();
                blank();
                if (at(m_i) == QLatin1Char(')') && !out.isEmpty()) {
                    ++m_i;
                    readOne = true;
                } else {
                    m_i = keep;
                    out.clear();
                }
                break;
            }
        }
        if (!readOne) {
            QString text;
            if (literal(text)) {
                for (;;) {
                    const int keep = m_i;
                    if (!literal(text)) {
                        m_i = keep;
                        break;
                    }
                }
                out = {SqlLiteral::Piece{text, false, {}}};
            } else {
                return hole(code());
            }
        }
        // .arg() calls fill the lowest %n left with each argument.
        for (;;) {
            blank();
            if (m_s.mid(m_i, 5) != QLatin1String(".arg("))
                break;
            m_i += 5;
            for (;;) {
                blank();
                const Pieces value = hole(code());
                fillLowest(out, value.first());
                blank();
                if (at(m_i) == QLatin1Char(',')) {
                    ++m_i;
                    continue;
                }
                if (at(m_i) == QLatin1Char(')'))
                    ++m_i;
                break;
            }
        }
        blank();
        // Anything else applied to it (.replace(), .left()...) is left to
        // the run: the operand becomes a hole.
        if (at(m_i) == QLatin1Char('.')) {
            code();
            Pieces h = hole(QString());
            return h;
        }
        return out;
    }

    static void fillLowest(Pieces &pieces, const SqlLiteral::Piece &value)
    {
        static const QRegularExpression marker(QStringLiteral("%(\\d+)"));
        int lowest = 100;
        for (const SqlLiteral::Piece &p : std::as_const(pieces))
            if (!p.hole)
                for (auto it = marker.globalMatch(p.text); it.hasNext();)
                    lowest = std::min(lowest, it.next().captured(1).toInt());
        if (lowest == 100)
            return;
        const QString mark = QLatin1Char('%') + QString::number(lowest);
        Pieces out;
        for (const SqlLiteral::Piece &p : std::as_const(pieces)) {
            if (p.hole) {
                out.append(p);
                continue;
            }
            const QStringList parts = p.text.split(mark);
            for (int k = 0; k < parts.size(); ++k) {
                if (k > 0)
                    out.append(value);
                out.append(SqlLiteral::Piece{parts[k], false, {}});
            }
        }
        pieces = out;
    }

    Pieces expression()
    {
        Pieces out;
        for (;;) {
            append(out, operand());
            blank();
            if (at(m_i) == QLatin1Char('+') && at(m_i + 1) != QLatin1Char('+')) {
                ++m_i;
                if (at(m_i) == QLatin1Char('='))
                    ++m_i;
                continue;
            }
            break;
        }
        return out;
    }

    const QString &m_s;
    const int m_n;
    int m_i = 0;
    int m_depth = 0;
};

// Where the expression of a literal begins: at its wrapper, if any.
int expressionStart(const QString &s, int literalStart)
{
    int i = literalStart - 1;
    while (i >= 0 && s[i].isSpace())
        --i;
    if (i < 0 || s[i] != QLatin1Char('('))
        return literalStart;
    int j = i - 1;
    while (j >= 0 && isIdentChar(s[j]))
        --j;
    const QString name = s.mid(j + 1, i - j - 1);
    static const QStringList wrappers = {QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                         QStringLiteral("QString"), QStringLiteral("QLatin1StringView"),
                                         QStringLiteral("QStringView")};
    return wrappers.contains(name) ? j + 1 : literalStart;
}

} // namespace

QString completedStatement(const SqlLiteral &literal, const std::function<bool(const QString &)> &prepares,
                           const std::function<bool(const QString &)> &tables)
{
    const QList<SqlLiteral::Piece> &pieces = literal.pieces;
    if (pieces.isEmpty())
        return {};
    // The values each hole may take, likeliest first. What comes before a
    // hole tells most: after an operator or an opening bracket a value is
    // bound, after "set" or a column list a column goes.
    static const QRegularExpression valueBefore(
        QStringLiteral("(=|<|>|<>|\\blike|\\bin\\s*\\(|\\(|,|\\bvalues\\s*\\(|\\bbetween|\\bthen|\\belse|\\bwhen|[-+*/])\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression conditionBefore(QStringLiteral("\\b(where|and|or|on|not|when)\\s*$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableBefore(
        QStringLiteral("\\b(from|join|into|update|table|exists)\\s*$|\\bdelete\\s+from\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // A comparison right after the hole wants a column in it.
    static const QRegularExpression columnAfter(QStringLiteral("^\\s*(=|<|>|\\bis\\b|\\bin\\b|\\blike\\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<QStringList> choices;
    QString before;
    for (int k = 0; k < pieces.size(); ++k) {
        const SqlLiteral::Piece &p = pieces[k];
        if (!p.hole) {
            before += p.text;
            continue;
        }
        const QString after = k + 1 < pieces.size() && !pieces[k + 1].hole ? pieces[k + 1].text : QString();
        QStringList c = p.literals;
        if (columnAfter.match(after).hasMatch()) {
            for (const QString &n : literal.names)
                if (n.size() > 3 && n.at(3).isUpper() && !(tables && tables(n)))
                    c << n;
            c << QStringLiteral("intID");
        }
        if (valueBefore.match(before).hasMatch())
            c << QStringLiteral("?");
        if (conditionBefore.match(before).hasMatch() && !columnAfter.match(after).hasMatch())
            c << QStringLiteral("intID=?");
        if (tableBefore.match(before).hasMatch())
            for (const QString &n : literal.names)
                if (!tables || tables(n))
                    c << n;
        c << QString() << QStringLiteral("intID") << QStringLiteral("intID=?") << QStringLiteral("?")
          << QStringLiteral(" and intID=?") << QStringLiteral("1");
        c.removeDuplicates();
        choices.append(c);
        before += QStringLiteral("?");
    }
    // Every combination while there are few; past that each hole's first.
    std::vector<int> pick(choices.size(), 0);
    int tries = 0;
    for (;;) {
        QString sql;
        int h = 0;
        for (const SqlLiteral::Piece &p : pieces)
            sql += p.hole ? choices[h].value(pick[h++]) : p.text;
        if (prepares(sql))
            return sql;
        if (++tries > 2000)
            return {};
        int k = int(pick.size()) - 1;
        while (k >= 0 && ++pick[k] == int(choices[k].size())) {
            pick[k] = 0;
            --k;
        }
        if (k < 0)
            return {};
    }
}

QList<SqlLiteral> sqlLiteralsOf(const QString &s, const QString &file)
{
    QList<SqlLiteral> out;
    // Every literal of the file that is one name: the tables and columns a
    // statement built here may be given.
    QStringList fileNames;
    {
        static const QRegularExpression named(QStringLiteral("\"([A-Za-z_][A-Za-z_0-9]*)\""));
        for (auto it = named.globalMatch(s); it.hasNext();)
            fileNames << it.next().captured(1);
        fileNames.removeDuplicates();
    }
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
        // A literal that continues a statement begun before it is only a
        // piece; one that begins a statement is read whole.
        if (current.builtAtRunTime && !precededByRunTimePart(s, groupStart))
            current.pieces = ExpressionReader(s).read(expressionStart(s, groupStart));
        current.names = fileNames;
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
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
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
