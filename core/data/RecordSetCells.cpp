/*
 * Writes and reads the cells of one record as "index,length,value;". On the writing side a variant
 * becomes text by its field type, either as a string through valueText or straight into the output
 * through appendValueCell. On the reading side Reader cuts the record text back into cells,
 * trusting the stated length first and searching for the next cell only when it does not fit.
 * NameMap is independent of both and answers questions about field names.
 */
#include "RecordSetCells.h"

#include "core/tools/EConvertError.h"
#include "NumberText.h"
#include "core/tools/Tvx_StrTools.h"

#include <charconv>
#include <cmath>

namespace quellix {
namespace {

void appendNumber(QString &out, int n)
{
    char buf[16];
    int len = 0;
    // Negated as unsigned, since -INT_MIN does not fit an int.
    unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        buf[len++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        out.append(QLatin1Char('-'));
    // The digits were produced last first, 120 as '0', '2', '1', so they are appended from the
    // end.
    while (len)
        out.append(QLatin1Char(buf[--len]));
}

// Expects 0 to 99, as it writes exactly two digits: 7 becomes "07".
void append2(char16_t *p, int v)
{
    p[0] = char16_t(u'0' + v / 10);
    p[1] = char16_t(u'0' + v % 10);
}

// "yyyy-MM-dd HH:mm:ss" without the format parser: one per date cell.
QString dateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The fixed layout below has room for a four-digit year only; invalid dates and other years go
    // to Qt's formatter.
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Starts uninitialized, so each of the 19 positions has to be written below.
    QString s(19, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(s.data());
    const int y = d.year();
    p[0] = char16_t(u'0' + y / 1000);
    p[1] = char16_t(u'0' + y / 100 % 10);
    p[2] = char16_t(u'0' + y / 10 % 10);
    p[3] = char16_t(u'0' + y % 10);
    p[4] = u'-';
    append2(p + 5, d.month());
    p[7] = u'-';
    append2(p + 8, d.day());
    p[10] = u' ';
    append2(p + 11, t.hour());
    p[13] = u':';
    append2(p + 14, t.minute());
    p[16] = u':';
    append2(p + 17, t.second());
    return s;
}

// Trimmed as Delphi trims; the text itself, uncopied, when nothing goes.
QString trimmedBlanks(const QString &s)
{
    const QStringView t = Tvx_StrTools::TrimBlanks(s);
    return t.size() == s.size() ? s : t.toString();
}

int toIntOrThrow(QStringView text)
{
    bool ok = false;
    const int v = NumberText::toInt(text, &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text.toString()));
    return v;
}

} // namespace

QString RecordSetCells::valueText(FieldType type, const QVariant &value, bool nullMarkers, bool *writeNull)
{
    *writeNull = false;
    if (!value.isValid()) {
        if (nullMarkers) {
            *writeNull = true;
            return QString();
        }
        // Without null markers a null date is written as day zero of Delphi's TDateTime; a null of
        // another type becomes an empty text.
        if (MemTable::isDateTimeType(type))
            return QStringLiteral("1899-12-30 00:00:00");
        return QString();
    }
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        return dateTimeText(value.toDateTime());
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return trimmedBlanks(value.toString());
    }
}

void RecordSetCells::appendCell(QString &out, int index, const QString &value)
{
    appendNumber(out, index);
    out.append(QLatin1Char(','));
    // Counted from the value exactly as appended, so "a;b" at index 3 gives "3,3,a;b;".
    appendNumber(out, int(value.size()));
    out.append(QLatin1Char(','));
    out.append(value);
    out.append(QLatin1Char(';'));
}

void RecordSetCells::appendNullCell(QString &out, int index)
{
    appendNumber(out, index);
    out.append(QLatin1String(",-1,;"));
}

// Branches as valueText does, so a change to how one type is written belongs in both.
void RecordSetCells::appendValueCell(QString &out, int index, FieldType type, const QVariant &value,
                                     bool nullMarkers)
{
    if (!value.isValid()) {
        if (nullMarkers) {
            appendNullCell(out, index);
            return;
        }
        if (MemTable::isDateTimeType(type)) {
            appendCell(out, index, QStringLiteral("1899-12-30 00:00:00"));
            return;
        }
        appendCell(out, index, QString());
        return;
    }
    // Large enough for the longest 64-bit integer (20 characters) and the shortest round-trip form
    // of a double (at most 24).
    char buf[64];
    // The length precedes the text, so numbers are formatted into buf first and measured there.
    auto appendAscii = [&](const char *text, int len) {
        appendNumber(out, index);
        out.append(QLatin1Char(','));
        appendNumber(out, len);
        out.append(QLatin1Char(','));
        out.append(QLatin1String(text, len));
        out.append(QLatin1Char(';'));
    };
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        const auto r = std::to_chars(buf, buf + sizeof buf, value.toLongLong());
        appendAscii(buf, int(r.ptr - buf));
        return;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        // Shortest text that reads back to the same double.
        const auto r = std::to_chars(buf, buf + sizeof buf, value.toDouble());
        appendAscii(buf, int(r.ptr - buf));
        return;
    }
    case FieldType::Boolean:
        if (value.toBool())
            appendAscii("True", 4);
        else
            appendAscii("False", 5);
        return;
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        appendCell(out, index, dateTimeText(value.toDateTime()));
        return;
    default: {
        // A string held by the variant is read in place; the type check guards the cast of
        // constData. Other types are converted into `copy`, which must live as long as `text`
        // refers to it.
        const QString *s = value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData())
                                                                  : nullptr;
        const QString copy = s ? QString() : value.toString();
        const QString &text = s ? *s : copy;
        // Narrows to b..e instead of building a trimmed string. The length written is that of the
        // trimmed part, so " ab " is stored as 2 characters and an all-blank text as 0.
        qsizetype b = 0, e = text.size();
        while (b < e && text[b].unicode() <= 0x20)
            ++b;
        while (e > b && text[e - 1].unicode() <= 0x20)
            --e;
        appendNumber(out, index);
        out.append(QLatin1Char(','));
        appendNumber(out, int(e - b));
        out.append(QLatin1Char(','));
        out.append(QStringView(text).mid(b, e - b));
        out.append(QLatin1Char(';'));
        return;
    }
    }
}

// Each call consumes one cell from the front of m_rest. With "0,3,a;b;1,-1,;" the first call reads
// index 0 and length 3, finds ";" at position 3, returns "a;b" and leaves "1,-1,;". The returned
// value is a view, so the record text must outlive it.
bool RecordSetCells::Reader::next(Cell &cell)
{
    if (m_rest.isEmpty())
        return false;
    const qsizetype c1 = m_rest.indexOf(QLatin1Char(','));
    cell.index = toIntOrThrow(c1 < 0 ? m_rest : m_rest.left(c1));
    // With no comma the remainder is empty, so the length conversion raises for a text such as
    // "12".
    QStringView rest = c1 < 0 ? QStringView() : m_rest.mid(c1 + 1);
    const qsizetype c2 = rest.indexOf(QLatin1Char(','));
    const int length = toIntOrThrow(c2 < 0 ? rest : rest.left(c2));
    rest = c2 < 0 ? QStringView() : rest.mid(c2 + 1);

    // A null marker (-1) lands on the ";" right away.
    const qsizetype at = length < 0 ? 0 : qsizetype(length);
    if (at < rest.size() && rest[at] == QLatin1Char(';')) {
        // A cell carries no null flag: "1,-1,;" and "1,0,;" both come back as an empty value.
        cell.value = rest.left(at);
        m_rest = rest.mid(at + 1);
        return true;
    }
    // The stated length is off (a length in bytes, say): the value runs to
    // the next cell's marker, or for the last field to the final ";".
    if (cell.index != m_lastIndex) {
        // For "0,5,abc;1,2,xy;" position 5 holds a comma, so ";1," is searched and the value is
        // "abc". The index is widened before adding one, so INT_MAX does not overflow.
        const QString marker = QLatin1Char(';') + QString::number(qlonglong(cell.index) + 1) + QLatin1Char(',');
        const qsizetype m = rest.indexOf(marker);
        if (m >= 0) {
            cell.value = rest.left(m);
            // Skips only the ";", as the rest of the marker is the start of the next cell.
            m_rest = rest.mid(m + 1);
            return true;
        }
    }
    // Takes all that is left except the final character, the closing ";". Emptying m_rest makes
    // the next call return false.
    cell.value = rest.isEmpty() ? QStringView() : rest.left(rest.size() - 1);
    m_rest = QStringView();
    return true;
}

RecordSetCells::NameMap::NameMap(const QStringList &entries)
{
    // Both lists grow together, so one position describes one entry. The split is at the first
    // "=": "a=b=c" maps a to "b=c", while a bare "a" gets an empty right part.
    for (const QString &e : entries) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        if (eq < 0) {
            m_left << e.toLower();
            m_right << QString();
        } else {
            m_left << e.left(eq).toLower();
            m_right << e.mid(eq + 1);
        }
    }
}

QString RecordSetCells::NameMap::map(const QString &name) const
{
    // Entries are tried in order and those with an empty right part are passed over, so "a="
    // followed by "a=b" still maps a to b.
    for (qsizetype i = 0; i < m_left.size(); ++i)
        if (!m_right[i].isEmpty() && m_left[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_right[i];
    return name;
}

// Ignores the right part, so a bare "a" selects the field although map leaves its name as it is.
bool RecordSetCells::NameMap::selects(const QString &name) const
{
    for (const QString &l : m_left)
        if (l.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace quellix
