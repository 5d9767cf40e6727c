/*
 * Reads report definitions from Report_List, Report_ColProp and Report_InputParam and runs their
 * stored SQL. A report's text goes from ReportSql, with the conditions from LoadParams, through
 * Bind, or through Unbound when it has none, and then to Run. Bind turns condition tokens into ?
 * placeholders and builds a value list in the same order. Run checks the shape of the text and
 * then executes it while the connection refuses writes; PickList takes the same two steps. Bind
 * and CheckOneSelect share one scanner for quotes and comments, so they agree on which characters
 * are live SQL.
 */
#include "TDM_StoredReports.h"
#include "core/tools/FailureLog.h"

#include "IReportContext.h"

#include "core/sys/DbConnection.h"
#include "core/sys/SqliteCursor.h"
#include "core/tools/Exceptions.h"

#include <QDate>
#include <QSqlRecord>

#include <algorithm>

namespace quellix {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString onlyOneSelect() { return QStringLiteral("报表只能是一条查询语句"); }

// NULL, blank and non-numeric values all give an empty result, while a stored 0 is a real setting
// and is kept. A field absent from the record reads as a null QVariant and so comes back empty
// too.
std::optional<int> optionalInt(const QSqlRecord &r, const char *field)
{
    const QVariant v = r.value(QLatin1String(field));
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<bool> optionalBool(const QSqlRecord &r, const char *field)
{
    const std::optional<int> n = optionalInt(r, field);
    return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

// The style is set only when it holds text, so NULL and an empty string both leave it unset; a
// missing name simply becomes an empty string.
ReportFont fontOf(const QSqlRecord &r, const char *name, const char *size, const char *color, const char *charSet,
                  const char *style)
{
    ReportFont f;
    f.name = r.value(QLatin1String(name)).toString();
    f.size = optionalInt(r, size);
    f.color = optionalInt(r, color);
    f.charSet = optionalInt(r, charSet);
    const QVariant s = r.value(QLatin1String(style));
    if (!s.isNull() && !s.toString().isEmpty())
        f.style = s.toString();
    return f;
}

// Tries each format against the whole trimmed text and takes the first that fits. A bare day such
// as 2024-03-05 fits none of them and gives an invalid result, so boundValue parses days
// separately.
QDateTime readDateTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &format : {kDateTimeFormat, QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
        const QDateTime d = QDateTime::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return {};
}

// The value a condition is bound with: a date or date-time as the database
// keeps it, a whole number as a number, anything else as text.
QVariant boundValue(const ReportParam &p)
{
    const QString value = p.value.trimmed();
    const auto wrong = [&p] { return Exception(QStringLiteral("条件“%1”的值“%2”不正确").arg(p.caption, p.value)); };
    // A time after the day is dropped: 2024-03-05 14:20 binds as 2024-03-05. When neither reading
    // works the date stays invalid and the condition is refused.
    if (p.dataType == QLatin1String("date")) {
        QDate d = QDate::fromString(value, kDateFormat);
        if (!d.isValid())
            d = readDateTime(value).date();
        if (!d.isValid())
            throw wrong();
        return d.toString(kDateFormat);
    }
    // A bare day counts as midnight, and 2024-03-05 08:30 binds as 2024-03-05 08:30:00. Writing
    // every value at the same width lets a text comparison in SQL follow time order.
    if (p.dataType == QLatin1String("datetime")) {
        QDateTime d = readDateTime(value);
        if (!d.isValid()) {
            const QDate day = QDate::fromString(value, kDateFormat);
            if (!day.isValid())
                throw wrong();
            d = QDateTime(day, QTime(0, 0));
        }
        return d.toString(kDateTimeFormat);
    }
    // Binding a 64-bit number rather than text keeps the comparison numeric. Input such as 12.5 or
    // 12a raises the error instead of being cut to 12.
    if (p.dataType.compare(QLatin1String("int"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            throw wrong();
        return n;
    }
    // Other kinds bind the text exactly as entered, with any surrounding spaces; the trimmed copy
    // serves only the kinds above.
    return p.value;
}

// Doubles each inner quote so the text stays one SQL literal: O'Brien becomes 'O''Brien'.
QString quoted(const QString &text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Where the comment or quoted run starting at `i` ends (one past it), or -1
// when `i` starts none of them.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype i)
{
    const QChar c = sql.at(i);
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        qsizetype j = i + 1;
        while (j < sql.size()) {
            // A doubled quote character is an escaped one and does not close the run. For 'a''b'
            // starting at 0, the pair at 2 and 3 is skipped and the quote at 5 closes it, so the
            // result is 6.
            if (sql.at(j) == c) {
                if (j + 1 < sql.size() && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    }
    return -1;
}

} // namespace

TDM_StoredReports::TDM_StoredReports(DbConnection &db, IReportContext &context) : m_db(db), m_context(context) {}

QString TDM_StoredReports::FunctionCaption(int functionId)
{
    return m_db.scalar(QStringLiteral("select vhrName from BasicData_Purview where intID=?"), {functionId}).toString();
}

QList<StoredReportItem> TDM_StoredReports::LoadReports(int functionId)
{
    // The right is checked before the query, so a refused call reads nothing.
    m_context.NeedPurview(functionId);
    QList<StoredReportItem> list;
    QSqlQuery q = m_db.query(
        QStringLiteral("select A.ID, A.FvName, A.FvTitle, B.vhrName as Creator, A.FdCreateDate, C.vhrName as Modifier, "
                       "A.FdModifyDate, A.FvDescribe from Report_List A "
                       "inner join BasicData_SysUser C on A.FiModifier=C.intID "
                       "inner join BasicData_SysUser B on A.FiCreator=B.intID "
                       "where A.FiPurviewID=? order by A.ID"),
        {functionId});
    // Columns are read by position, so the select list and the member order of StoredReportItem
    // must change together.
    while (q.next())
        list << StoredReportItem{q.value(0).toInt(),      q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(),   q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toString(),   q.value(7).toString()};
    return list;
}

QString TDM_StoredReports::ReportSql(int reportId)
{
    return m_db.scalar(QStringLiteral("select FtSQL from Report_List where ID=?"), {reportId}).toString();
}

ReportLayout TDM_StoredReports::Layout(int reportId)
{
    ReportLayout l;
    const QList<QSqlRecord> rows = m_db.records(QStringLiteral("select * from Report_List where ID=?"), {reportId});
    // An unknown report gives a layout with nothing set rather than an error.
    if (rows.isEmpty())
        return l;
    const QSqlRecord &r = rows.first();
    l.titleRowHeight = optionalInt(r, "FiTRowHeight");
    l.titleColor = optionalInt(r, "FiTitleColor");
    l.rowHeight = optionalInt(r, "FiRowHeight");
    l.gridColor = optionalInt(r, "FiGridColor");
    l.autoFitWidth = optionalBool(r, "FbAutoFitWidth");
    l.multiTitle = optionalBool(r, "FbMultiTitle");
    l.titleFont = fontOf(r, "FvTFontName", "FiTFontSize", "FiTFontColor", "FiTFontCharSet", "FvTFontStyle");
    l.rowFont = fontOf(r, "FvRFontName", "FiRFontSize", "FiRFontColor", "FiRFontCharSet", "FvRFontStyle");
    return l;
}

QList<ReportColumn> TDM_StoredReports::Columns(int reportId)
{
    QList<ReportColumn> columns;
    QSqlQuery q = m_db.query(QStringLiteral("select FiColIndex, FbIsVisible, FvFieldName, FiColWidth, FiAlignment, "
                                            "FiTitleAlignment, FvFormat from Report_ColProp where FiReportID=? "
                                            "order by FiColIndex"),
                             {reportId});
    // Filled by position as well: the select list must keep the member order of ReportColumn.
    while (q.next())
        columns << ReportColumn{q.value(0).toInt(), q.value(1).toInt() != 0, q.value(2).toString(), q.value(3).toInt(),
                                q.value(4).toInt(), q.value(5).toInt(), q.value(6).toString()};
    return columns;
}

QList<ReportParam> TDM_StoredReports::LoadParams(int reportId)
{
    QList<ReportParam> params;
    QSqlQuery q = m_db.query(QStringLiteral("select ID, FvParamName, FvName, FvDataType, FvValue, FtInitSQL "
                                            "from Report_InputParam where FiReportID=? order by ID"),
                             {reportId});
    while (q.next())
        params << ReportParam{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    // The day comes from the context's clock, not from the machine's directly, and is read once so
    // that all conditions get the same date.
    const QDateTime now = m_context.Now();
    const QString today = now.date().toString(kDateFormat);
    // A date-time whose stored value is unreadable takes the time of the
    // last readable one before it.
    std::optional<QTime> lastTime;
    // The ID order of the query matters here, because a readable time is carried forward to later
    // conditions. With a business date of 2024-03-05, a stored 2024-03-01 08:30:00 becomes
    // 2024-03-05 08:30:00, and an unreadable date-time after it also gets 08:30:00. Before any
    // readable one, the current time is used.
    for (ReportParam &p : params) {
        if (p.dataType == QLatin1String("date")) {
            p.value = today;
        } else if (p.dataType == QLatin1String("datetime")) {
            const QDateTime stored = readDateTime(p.value);
            if (stored.isValid())
                lastTime = stored.time();
            const QTime time = lastTime ? *lastTime : now.time();
            p.value = today + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
        } else {
            // Other kinds keep the value last entered and skip the write below.
            continue;
        }
        SaveParamValue(p.id, p.value);
    }
    return params;
}

void TDM_StoredReports::SaveParamValue(int paramId, const QString &value)
{
    m_db.exec(QStringLiteral("update Report_InputParam set FvValue=? where ID=?"), {value, paramId});
}

QStringList TDM_StoredReports::PickList(const QString &initSql)
{
    CheckOneSelect(initSql);
    const SheetRows rows = runReadOnly(initSql, {});
    QStringList values;
    // The column is found by name, so the pick list's statement may return others beside it in any
    // order.
    const int column = rows.fields.indexOf(QStringLiteral("FvName"));
    if (column < 0)
        throw Exception(QStringLiteral("下拉列表的语句没有FvName列"));
    for (const QVariantList &row : rows.rows)
        values << row.value(column).toString();
    return values;
}

bool TDM_StoredReports::HasParams(int reportId, const QString &sql)
{
    // The text test comes first and spares the count query for statements without a bracket.
    if (!sql.contains(QLatin1Char('[')))
        return false;
    return m_db.scalar(QStringLiteral("select count(*) from Report_InputParam where FiReportID=?"), {reportId}).toInt() > 0;
}

bool TDM_StoredReports::HasParams(const QString &sql, const QList<ReportParam> &params)
{
    return sql.contains(QLatin1Char('[')) && !params.isEmpty();
}

bool TDM_StoredReports::Bind(const QString &sql, const QList<ReportParam> &params, ReportStatement &out)
{
    // This runs before any conversion, so one empty value returns false without raising for a
    // malformed one elsewhere.
    for (const ReportParam &p : params)
        if (p.value.isEmpty())
            return false;
    struct Token
    {
        QString text;
        QVariant value;
    };
    QList<Token> tokens;
    for (const ReportParam &p : params)
        if (!p.token.isEmpty())
            tokens << Token{p.token, boundValue(p)};
    // The longest first, so a token that starts another is not taken for it;
    // among equal ones the first condition wins, as its replacement came first.
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const Token &a, const Token &b) { return a.text.size() > b.text.size(); });
    // Returns the first token in sorted order that matches at this position, or null. With [a and
    // [ab both defined, the text [ab matches the longer one.
    const auto tokenAt = [&tokens](const QString &text, qsizetype i) -> const Token * {
        for (const Token &t : tokens)
            if (text.mid(i, t.text.size()) == t.text)
                return &t;
        return nullptr;
    };

    ReportStatement st;
    // Lists every condition with its value as entered, even one whose token is empty or does not
    // occur in the statement.
    for (const ReportParam &p : params)
        st.conditionText += p.caption + QStringLiteral("：") + p.value + QStringLiteral("  ");
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype end = skipQuotedOrComment(sql, i);
        // Only single-quoted text is opened up for tokens. Double-quoted and backtick names and
        // comments are copied unchanged below, so a token inside a comment adds no value without a
        // placeholder.
        if (end >= 0 && sql.at(i) == QLatin1Char('\'')) {
            // A token inside a quoted text: the text becomes a joined
            // expression of its literal parts and the bound values, so the
            // quotes an older definition put around a token go with it.
            const QString content = sql.mid(i + 1, end - i - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            QStringList parts;
            QString literal;
            bool any = false;
            for (qsizetype j = 0; j < content.size();) {
                // Each ? is written together with its value, so the two stay in step even when a
                // token occurs several times. The text '%[n]%' becomes ('%' || ? || '%'), while
                // '[n]' alone becomes a bare ?.
                if (const Token *t = tokenAt(content, j)) {
                    if (!literal.isEmpty())
                        parts << quoted(literal);
                    literal.clear();
                    parts << QStringLiteral("?");
                    st.values << t->value;
                    j += t->text.size();
                    any = true;
                } else {
                    literal += content.at(j++);
                }
            }
            if (!any) {
                st.sql += sql.mid(i, end - i);
            } else {
                if (!literal.isEmpty())
                    parts << quoted(literal);
                // The parentheses keep the joined parts one operand next to whatever operator
                // surrounds them.
                st.sql += parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
            }
            i = end;
            continue;
        }
        if (end >= 0) {
            st.sql += sql.mid(i, end - i);
            i = end;
            continue;
        }
        if (const Token *t = tokenAt(sql, i)) {
            st.sql += QLatin1Char('?');
            st.values << t->value;
            i += t->text.size();
            continue;
        }
        st.sql += sql.at(i++);
    }
    // Assigned only here, so an early return or a raised error leaves the caller's statement as it
    // was.
    out = st;
    return true;
}

ReportStatement TDM_StoredReports::Unbound(const QString &sql)
{
    ReportStatement st;
    st.sql = sql;
    return st;
}

// Walks the text once, skipping quoted runs and comments, so the semicolon in select ';' does not
// end the statement. One closing semicolon may be followed by spaces and comments only: "select 1;
// -- x" passes, "select 1; select 2" is refused.
void TDM_StoredReports::CheckOneSelect(const QString &sql)
{
    QString firstWord;
    bool ended = false;
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype end = skipQuotedOrComment(sql, i);
        const QChar c = sql.at(i);
        const bool comment = end >= 0 && (c == QLatin1Char('-') || c == QLatin1Char('/'));
        if (end >= 0) {
            // A quoted run cannot open a statement or follow its semicolon; anywhere else it is
            // skipped.
            if (!comment && (ended || firstWord.isEmpty()))
                throw Exception(onlyOneSelect());
            i = end;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (ended)
            throw Exception(onlyOneSelect());
        if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
            continue;
        }
        // Takes the whole leading word, so "select*" yields select but "selects" is refused. A
        // leading parenthesis or digit yields an empty word and is refused too.
        if (firstWord.isEmpty()) {
            qsizetype j = i;
            while (j < sql.size() && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_')))
                ++j;
            firstWord = sql.mid(i, j - i).toLower();
            if (firstWord != QLatin1String("select") && firstWord != QLatin1String("with")
                && firstWord != QLatin1String("values"))
                throw Exception(onlyOneSelect());
            i = j;
            continue;
        }
        ++i;
    }
    // Reached with no word when the text is empty or holds only spaces, comments or a lone
    // semicolon.
    if (firstWord.isEmpty())
        throw Exception(onlyOneSelect());
}

SheetRows TDM_StoredReports::Run(const ReportStatement &statement)
{
    CheckOneSelect(statement.sql);
    return runReadOnly(statement.sql, statement.values);
}

SheetRows TDM_StoredReports::runReadOnly(const QString &sql, const QVariantList &values)
{
    // The database itself refuses any write while a stored statement runs,
    // whatever the text check above let through.
    struct QueryOnly
    {
        explicit QueryOnly(DbConnection &db) : db(db) { db.exec(QStringLiteral("pragma query_only = 1")); }
        ~QueryOnly()
        {
            try {
                db.exec(QStringLiteral("pragma query_only = 0"));
            } catch (...) {
                // A destructor must not raise (it may run while the statement's
                // own failure unwinds); the connection stays read-only.
                FailureLog::WriteCurrent(QStringLiteral("恢复数据库写入失败"));
            }
        }
        DbConnection &db;
    } guard(m_db);
    SqliteCursor q(m_db, sql, values);
    return q.readAll();
}

} // namespace quellix
