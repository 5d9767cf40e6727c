/*
 * Keeps a table of typed rows in memory, with a cursor, editing, sorting, filtering and change
 * signals. Rows live in m_rows in the order they were added, and m_view lists the store indexes
 * that pass the filter, in sorted order; the cursor m_current is a position in m_view. An edit or
 * insert works on m_buffer, and post() moves it into the store and places the row in the view.
 * Values enter through convert() or the quick paths of assignText(), so a cell holds its field's
 * type or an invalid QVariant for null. Moving the cursor posts a pending edit first. Between
 * disableControls() and enableControls() the model signals are held back and replaced by one reset
 * at the end.
 */
#include "MemTable.h"

#include "core/tools/Exceptions.h"
#include "core/tools/StoredMoment.h"
#include "NumberText.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace quellix {
namespace {

// The day put under a value that is a time alone, so that times compare by their clock part.
// asDateTime() also answers this day at midnight for a null.
const QDate kZeroDate(1899, 12, 30);

QString notInEditMode()
{
    return QStringLiteral("Dataset not in edit or insert mode");
}

// Text-to-number conversions as the data sets did them: surrounding blanks
// are not allowed to hide garbage, but a plain sign and decimal are.
bool parseInt64(QStringView text, qlonglong *out)
{
    // On failure *out keeps what the caller put there, so the result must be judged by the return
    // value.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

bool parseDouble(QStringView text, double *out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        *out = v;
    return ok && std::isfinite(v);
}

// The common "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd" without the format
// machinery: record sets carry one per cell.
// `as` Date keeps the date alone, Time the time of day on the zero date.
bool fastDateTime(QStringView s, QDateTime *out, FieldType as = FieldType::DateTime)
{
    // The length alone decides whether the quick way is tried. Other lengths, such as "2024-3-5",
    // are left to the slower forms of parseDateTimeText().
    if (s.size() != 19 && s.size() != 10)
        return false;
    const QDate date = StoredDay(s);
    QTime time(0, 0);
    // With something other than a blank at position 10, as in "2024-03-05T08:00:00", the time
    // becomes invalid and the text is refused here; the slower forms then take it.
    if (s.size() == 19)
        time = s[10] == u' ' ? StoredTime(s, 11) : QTime();
    if (!date.isValid() || !time.isValid())
        return false;
    if (as == FieldType::Date)
        *out = QDateTime(date, QTime(0, 0));
    else if (as == FieldType::Time)
        *out = QDateTime(kZeroDate, time);
    else
        *out = QDateTime(date, time);
    return true;
}

// "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "HH:mm:ss" and the "/" forms.
QDateTime parseDateTimeText(QStringView raw, FieldType type)
{
    {
        // Tried with the default DateTime, so date and time are both kept here. Callers that need
        // a bare date or time cut the result with dateFieldValue().
        QDateTime fast;
        if (fastDateTime(raw, &fast))
            return fast;
    }
    QString text = raw.trimmed().toString();
    // After this the forms below need the dash alone: "2024/3/5" is read as "2024-3-5".
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (text.isEmpty())
        return {};
    // The first form that fits the whole text wins. "2024-3-5 8:05:09" fails the first two, which
    // want two-digit months and days, and is taken by "yyyy-M-d H:m:s".
    static const char *const dateTimeForms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-M-d H:m:s",
                                                "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                                "yyyy-MM-dd HH:mm", "yyyy-M-d H:m"};
    for (const char *f : dateTimeForms) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    // Tried after the date-time forms; a bare date becomes midnight of that day.
    static const char *const dateForms[] = {"yyyy-MM-dd", "yyyy-M-d"};
    for (const char *f : dateForms) {
        QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // A colon is enough to try the time forms for other types too, so "8:30" given to a DateTime
    // field becomes 1899-12-30 08:30.
    if (type == FieldType::Time || text.count(QLatin1Char(':')) >= 1) {
        static const char *const timeForms[] = {"HH:mm:ss", "H:mm:ss", "H:m:s", "HH:mm", "H:m"};
        for (const char *f : timeForms) {
            QTime t = QTime::fromString(text, QLatin1String(f));
            if (t.isValid())
                return QDateTime(kZeroDate, t);
        }
    }
    // An invalid date-time means unreadable text; dateFieldValue() turns it into a refusal.
    return {};
}

QString formatFloat(double v)
{
    // Fifteen significant digits, fixed notation for ordinary magnitudes and
    // "1.5E-6"-style exponents otherwise, as the old text forms read.
    if (v == 0.0)
        return QStringLiteral("0");
    // The sign is left out for choosing the notation, because the logarithm below needs a positive
    // number; zero has already returned.
    const double a = std::fabs(v);
    if (a >= 1e-5 && a < 1e15) {
        // The decimals shrink as the whole part grows, to keep 15 digits in total. For 123.45 the
        // floor of log10 is 2, so 12 decimals are written, "123.450000000000", and the trimming
        // leaves "123.45".
        QString s = QString::number(v, 'f', std::max(0, 14 - int(std::floor(std::log10(a)))));
        // Zeros are trimmed only behind a point. From 1e14 on no decimals are written, and without
        // this test 100000000000000 would shrink to "1".
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // Mantissa and exponent are cleaned separately: 0.0000015 comes as "1.50000000000000E-06" and
    // leaves as "1.5E-6", while 1e15 becomes "1E15" without a plus sign.
    QString s = QString::number(v, 'E', 14);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    if (mant.contains(QLatin1Char('.'))) {
        while (mant.endsWith(QLatin1Char('0')))
            mant.chop(1);
        if (mant.endsWith(QLatin1Char('.')))
            mant.chop(1);
    }
    bool neg = exp.startsWith(QLatin1Char('-'));
    exp.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    // At least one digit of the exponent is kept.
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

// The one ordering used by sorting and searching: negative, zero or positive. Both values are
// expected to have been converted to `type` already.
int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    // Null equals null and comes before every value, so an ascending sort puts empty cells first
    // and a search for null finds them.
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean: {
        const int x = a.toBool(), y = b.toBool();
        // False sorts before true, as 0 - 1 is negative.
        return x - y;
    }
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        // Text is compared by character code, so "B" comes before "a".
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    }
}

// What convert() answers for a value the field cannot take.
QVariant refuse(bool *ok)
{
    *ok = false;
    // An invalid QVariant also stands for null, so *ok is what tells a refused value from an empty
    // one.
    return QVariant();
}

// An Integer, SmallInt or AutoInc field keeps a 32-bit value.
QVariant intFieldValue(bool good, qlonglong v, bool *ok)
{
    // The limits are tested while the number is still 64 bits wide. 2147483648 is refused here
    // instead of wrapping to a negative number in the cast below.
    if (!good || v < INT_MIN || v > INT_MAX)
        return refuse(ok);
    return QVariant(int(v));
}

// A date-time cut to what the field keeps: a Date drops the time of day, a
// Time the date.
QVariant dateFieldValue(QDateTime dt, FieldType type, bool *ok)
{
    // Also catches text that matched no form and values that were not a date or time.
    if (!dt.isValid())
        return refuse(ok);
    if (type == FieldType::Date)
        dt.setTime(QTime(0, 0));
    else if (type == FieldType::Time)
        dt.setDate(kZeroDate);
    return QVariant(dt);
}

} // namespace

// ---------------------------------------------------------------------------
// MemRow

QVariant MemRow::value(int field) const
{
    // Reads the stored row by its place in the store, so a filter sees neither the cursor nor the
    // edit buffer.
    return m_table->storedValue(m_store, field);
}

QVariant MemRow::value(const QString &fieldName) const
{
    return m_table->storedValue(m_store, m_table->fieldIndexOrThrow(fieldName));
}

QString MemRow::asString(const QString &fieldName) const
{
    // An unknown name raises an error here, unlike an out-of-range index in value(int), which
    // gives null.
    const int f = m_table->fieldIndexOrThrow(fieldName);
    return MemTable::textOf(m_table->field(f).type, m_table->storedValue(m_store, f));
}

// ---------------------------------------------------------------------------
// type helpers

QString fieldTypeClassName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("TIntegerField");
    case FieldType::SmallInt: return QStringLiteral("TSmallintField");
    case FieldType::LargeInt: return QStringLiteral("TLargeintField");
    case FieldType::AutoInc: return QStringLiteral("TAutoIncField");
    case FieldType::Float: return QStringLiteral("TFloatField");
    case FieldType::Currency: return QStringLiteral("TCurrencyField");
    case FieldType::String: return QStringLiteral("TStringField");
    case FieldType::WideString: return QStringLiteral("TWideStringField");
    case FieldType::Memo: return QStringLiteral("TMemoField");
    case FieldType::DateTime: return QStringLiteral("TDateTimeField");
    case FieldType::Date: return QStringLiteral("TDateField");
    case FieldType::Time: return QStringLiteral("TTimeField");
    case FieldType::Boolean: return QStringLiteral("TBooleanField");
    }
    // Reached for a value outside the enumeration; the switch itself has no default.
    return QStringLiteral("TStringField");
}

FieldType fieldTypeFromClassName(const QString &className)
{
    // Several class names share one type, so the way back is not exact: "TWordField" gives
    // Integer, and fieldTypeClassName() answers "TIntegerField" for that.
    static const struct
    {
        const char *name;
        FieldType type;
    } table[] = {
        {"TIntegerField", FieldType::Integer},   {"TSmallintField", FieldType::SmallInt},
        {"TWordField", FieldType::Integer},      {"TLargeintField", FieldType::LargeInt},
        {"TAutoIncField", FieldType::AutoInc},   {"TFloatField", FieldType::Float},
        {"TCurrencyField", FieldType::Currency}, {"TBCDField", FieldType::Float},
        {"TFMTBCDField", FieldType::Float},      {"TStringField", FieldType::String},
        {"TWideStringField", FieldType::WideString}, {"TMemoField", FieldType::Memo},
        {"TWideMemoField", FieldType::Memo},     {"TDateTimeField", FieldType::DateTime},
        {"TSQLTimeStampField", FieldType::DateTime}, {"TDateField", FieldType::Date},
        {"TTimeField", FieldType::Time},         {"TBooleanField", FieldType::Boolean},
        {"TGuidField", FieldType::String},
    };
    for (const auto &e : table)
        if (className.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.type;
    // An unknown class name is treated as text.
    return FieldType::String;
}

bool MemTable::isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo;
}

bool MemTable::isDateTimeType(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time;
}

bool MemTable::isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoInc
           || type == FieldType::LargeInt;
}

bool MemTable::isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency;
}

// Gives a value as text according to its field type. A null gives an empty string, so the text
// alone can't tell a null from an empty text.
QString MemTable::textOf(FieldType type, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return formatFloat(value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as "no time given": 2024-03-05 00:00:00 reads "2024-03-05", and one
        // second later the full form is used.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Date:
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

namespace {

// A value for a text field: booleans, numbers and times as their text.
QVariant textFieldValue(const QVariant &value)
{
    // Numbers with a fraction, booleans and date-times go through the same forms as textOf(), so
    // copying such a cell into a text field gives the text it was shown with.
    const int tid = value.typeId();
    if (tid == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (tid == QMetaType::Double || tid == QMetaType::Float)
        return formatFloat(value.toDouble());
    if (tid == QMetaType::QDateTime)
        return MemTable::textOf(FieldType::DateTime, value);
    return value.toString();
}

QVariant booleanFromText(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
        || t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
        return QVariant(true);
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")
        || t.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
        return QVariant(false);
    // Other whole numbers follow the zero rule: "5" is true and "00" is false. A word such as
    // "yes" is refused.
    qlonglong n = 0;
    if (parseInt64(t, &n))
        return QVariant(n != 0);
    return refuse(ok);
}

// Text typed or read for a non-text field; an empty text is null. Types the
// text rules do not cover fall through to the value rules (nullopt).
std::optional<QVariant> fromText(FieldType type, const QString &text, bool *ok)
{
    // *ok stays true here: blank text empties a cell and is no error.
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        qlonglong v = 0;
        // A failed parse leaves v at 0, so `good` has to go along; otherwise garbage would be
        // stored as 0.
        const bool good = parseInt64(text, &v);
        return intFieldValue(good, v, ok);
    }
    case FieldType::LargeInt: {
        qlonglong v = 0;
        if (!parseInt64(text, &v))
            return refuse(ok);
        return QVariant(v);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double v = 0;
        if (!parseDouble(text, &v))
            return refuse(ok);
        return QVariant(v);
    }
    case FieldType::Boolean:
        return booleanFromText(text, ok);
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        // The type goes in twice: first so a time-only text is tried for Time fields, then to cut
        // the result to the part the field keeps.
        return dateFieldValue(parseDateTimeText(text, type), type, ok);
    default:
        return std::nullopt;
    }
}

QVariant dateFromValue(FieldType type, const QVariant &value, bool *ok)
{
    // Stays invalid for a type not listed below, such as a number, and is then refused.
    QDateTime dt;
    const int tid = value.typeId();
    if (tid == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (tid == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (tid == QMetaType::QTime)
        dt = QDateTime(kZeroDate, value.toTime());
    return dateFieldValue(dt, type, ok);
}

// A typed value (number, boolean, time) for a non-text field.
QVariant fromValue(FieldType type, const QVariant &value, bool *ok)
{
    const int tid = value.typeId();
    bool good = false;
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        const qlonglong v = value.toLongLong(&good);
        if (!good && (tid == QMetaType::Double || tid == QMetaType::Float))
            return QVariant(int(std::llround(value.toDouble())));
        return intFieldValue(good, v, ok);
    }
    case FieldType::LargeInt: {
        const qlonglong v = value.toLongLong(&good);
        return good ? QVariant(v) : refuse(ok);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double v = value.toDouble(&good);
        // "nan" and "inf" read as numbers, yet no amount or quantity is one.
        return good && std::isfinite(v) ? QVariant(v) : refuse(ok);
    }
    case FieldType::Boolean: {
        // A boolean is kept as it is; other values go by their number, where nonzero means true.
        if (tid == QMetaType::Bool)
            return value;
        const qlonglong n = value.toLongLong(&good);
        return good ? QVariant(n != 0) : refuse(ok);
    }
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        return dateFromValue(type, value, ok);
    default:
        return value.toString();
    }
}

} // namespace

// Turns a value into what a field of this type stores. An invalid result with *ok true is null,
// and with *ok false a refusal, so callers must look at *ok before storing.
QVariant MemTable::convert(FieldType type, const QVariant &value, bool *ok)
{
    *ok = true;
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Text fields are handled first: an empty text given to them stays a text, whereas fromText()
    // makes it null for the other types.
    if (isTextType(type))
        return textFieldValue(value);
    const int tid = value.typeId();
    if (tid == QMetaType::QString || tid == QMetaType::QByteArray) {
        // The optional is empty only when the text rules have no case for the type; a refusal
        // comes back as a filled optional and is not tried again.
        if (std::optional<QVariant> converted = fromText(type, value.toString(), ok))
            return *converted;
    }
    return fromValue(type, value, ok);
}

// ---------------------------------------------------------------------------
// MemTable

MemTable::MemTable(QObject *parent) : QObject(parent) {}

MemTable::~MemTable() = default;

int MemTable::addField(const QString &name, FieldType type, int size)
{
    MemField f;
    f.name = name;
    f.type = type;
    f.size = size;
    return addField(f);
}

int MemTable::addField(const MemField &field)
{
    if (field.name.isEmpty())
        throw ProgramError(QStringLiteral("Field name missing"));
    // fieldIndex() ignores case, so "Name" and "NAME" count as duplicates.
    if (fieldIndex(field.name) >= 0)
        throw ProgramError(QStringLiteral("Duplicate field name '%1'").arg(field.name));
    // The edit is dropped, not posted, because the buffer was sized for the old number of fields.
    if (isEditing())
        cancel();
    m_fields.append(field);
    // The counters are kept by field position; cleared, they are worked out afresh at the next
    // insert.
    m_autoNext.clear();
    // Each stored row gets a null for the new field. The rest of the code indexes a row's values
    // by field number without a check, so both lists must keep the same length.
    for (Row &r : m_rows)
        r.values.emplace_back();
    if (signalsOn())
        emit structureChanged();
    else
        m_pendingReset = true;
    return int(m_fields.size()) - 1;
}

void MemTable::setFields(const QList<MemField> &fields)
{
    // Clearing the fields closes the table, so its rows are lost and the caller has to open it
    // again.
    clearFields();
    for (const MemField &f : fields)
        addField(f);
}

void MemTable::clearFields()
{
    // Closing comes first, so no row is left with values for fields that are gone. The sort keys
    // go too since they hold field indexes; the filter stays set.
    close();
    m_fields.clear();
    m_sortKeys.clear();
    m_sortSpec.clear();
    if (signalsOn())
        emit structureChanged();
    else
        m_pendingReset = true;
}

void MemTable::copyStructure(const MemTable &other)
{
    setFields(other.fields());
}

const MemField &MemTable::field(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw ProgramError(QStringLiteral("Field index out of range"));
    return m_fields[index];
}

// Gives the definition for changing in place. Values already stored are not converted when the
// type is changed this way, and the reference must not be kept across an addField().
MemField &MemTable::fieldDef(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw ProgramError(QStringLiteral("Field index out of range"));
    return m_fields[index];
}

int MemTable::fieldIndex(const QString &name) const
{
    // A linear search without regard to case, so loops over many rows do better to look up the
    // index once.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemTable::fieldIndexOrThrow(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw ProgramError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

QStringList MemTable::fieldNames() const
{
    QStringList names;
    for (const MemField &f : m_fields)
        names << f.name;
    return names;
}

void MemTable::open()
{
    // Opening an open table does nothing and keeps its rows.
    if (m_state != State::Inactive)
        return;
    m_state = State::Browse;
    m_current = -1;
    // Both flags true is the sign of an empty table, so a loop that tests for the end does not
    // start.
    m_eof = m_bof = true;
    notifyReset();
    emit stateChanged();
}

void MemTable::close()
{
    if (m_state == State::Inactive)
        return;
    // An unfinished edit is thrown away without beforePost or the required-value check. Fields,
    // sort and filter stay for the next open().
    m_buffer.clear();
    m_rows.clear();
    m_view.clear();
    m_autoNext.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    notifyReset();
    emit stateChanged();
}

void MemTable::emptyTable()
{
    requireActive();
    // Like close(), this drops the edit instead of posting it; the table stays open with its
    // fields.
    if (isEditing())
        cancel();
    m_rows.clear();
    m_view.clear();
    // With no rows left, auto numbers start from 1 again. The row ids do not restart here, so an
    // old bookmark can't hit a new row.
    m_autoNext.clear();
    m_current = -1;
    m_eof = m_bof = true;
    notifyReset();
}

void MemTable::requireActive() const
{
    if (m_state == State::Inactive)
        throw ProgramError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void MemTable::requireEditing() const
{
    if (!isEditing())
        throw ProgramError(notInEditMode());
}

void MemTable::setCurrent(int row, bool notify)
{
    const int old = m_current;
    m_current = row;
    // An unchanged position is not reported. With `notify` on, afterScroll is called even while
    // the signals are held back; appendAllFrom() and fillFromQuery() don't trigger it per row,
    // because post() sets the cursor silently.
    if (notify && old != row) {
        if (signalsOn())
            emit currentRowChanged(row);
        if (afterScroll)
            afterScroll(*this);
    }
}

void MemTable::first()
{
    requireActive();
    // Must come before the view is read: posting can add, move or hide a row. When the post
    // throws, the cursor stays where it was.
    checkBrowseMode();
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void MemTable::last()
{
    requireActive();
    checkBrowseMode();
    // On an empty view the size minus one gives -1, which is "no current row".
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void MemTable::next()
{
    requireActive();
    checkBrowseMode();
    m_bof = false;
    if (m_current + 1 < int(m_view.size())) {
        setCurrent(m_current + 1);
        m_eof = false;
    } else {
        // The end is flagged only by a step beyond the last row, and the cursor stays on that row.
        // With three rows the third next() after first() sets it, so a loop until the end handles
        // the last row too.
        m_eof = true;
    }
}

void MemTable::prior()
{
    requireActive();
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
    } else {
        // The mirror of next(): the beginning is flagged by a step before row 0, not by arriving
        // on it.
        m_bof = true;
    }
}

void MemTable::moveTo(int row)
{
    requireActive();
    checkBrowseMode();
    if (m_view.empty()) {
        setCurrent(-1);
        m_eof = m_bof = true;
        return;
    }
    // A row out of range goes to the nearest end: with 5 rows, 9 becomes 4 and -3 becomes 0.
    row = std::clamp(row, 0, int(m_view.size()) - 1);
    setCurrent(row);
    // Both flags are cleared even on the first or last row; they tell of a step past the edge, not
    // of the position.
    m_eof = m_bof = false;
}

qint64 MemTable::bookmark() const
{
    // The id is answered instead of the position because sorting, filtering and deleting change
    // positions. Without a current row the answer is -1.
    if (m_current < 0 || m_current >= int(m_view.size()))
        return -1;
    return m_rows[std::size_t(storeIndexOf(m_current))].id;
}

int MemTable::storeIndexById(qint64 id) const
{
    // Ids grow with the store, so a binary search finds them (deletes keep order).
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                               [](const Row &r, qint64 v) { return r.id < v; });
    // The search gives the first id not smaller than the wanted one, so a deleted row shows up as
    // its successor and must be ruled out.
    if (it == m_rows.end() || it->id != id)
        return -1;
    return int(it - m_rows.begin());
}

bool MemTable::bookmarkValid(qint64 bm) const
{
    const int s = storeIndexById(bm);
    if (s < 0)
        return false;
    // A row may still be stored and yet be hidden by the filter; such a bookmark does not count as
    // valid.
    return std::find(m_view.begin(), m_view.end(), s) != m_view.end();
}

bool MemTable::gotoBookmark(qint64 bm)
{
    const int s = storeIndexById(bm);
    if (s < 0)
        return false;
    // The view is in sort order, not store order, so the position has to be searched from the
    // front.
    auto it = std::find(m_view.begin(), m_view.end(), s);
    if (it == m_view.end())
        return false;
    moveTo(int(it - m_view.begin()));
    return true;
}

int MemTable::findRow(int field, const QVariant &value, bool caseInsensitive) const
{
    if (field < 0 || field >= m_fields.size())
        return -1;
    const FieldType type = m_fields[field].type;
    bool ok = false;
    // The wanted value takes the field's type first, so the text "5" finds the number 5. A value
    // the field can't take matches nothing, not even null.
    const QVariant want = convert(type, value, &ok);
    if (!ok)
        return -1;
    // Rows are searched in view order, and the first match is answered as a view position. Rows
    // hidden by the filter are not found.
    for (int i = 0; i < int(m_view.size()); ++i) {
        const QVariant &v = m_rows[std::size_t(m_view[std::size_t(i)])].values[std::size_t(field)];
        // Nulls are kept out of the case-blind comparison, where a null would equal an empty text;
        // compareValues() below tells them apart.
        if (caseInsensitive && isTextType(type) && v.isValid() && want.isValid()) {
            if (v.toString().compare(want.toString(), Qt::CaseInsensitive) == 0)
                return i;
        } else if (compareValues(v, want, type) == 0) {
            return i;
        }
    }
    return -1;
}

bool MemTable::locate(int field, const QVariant &value, bool caseInsensitive)
{
    requireActive();
    // A pending edit is posted before the search, so the row just changed is compared with its new
    // values.
    checkBrowseMode();
    const int row = findRow(field, value, caseInsensitive);
    // The cursor stays where it is when nothing matches.
    if (row < 0)
        return false;
    moveTo(row);
    return true;
}

bool MemTable::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    return locate(fieldIndexOrThrow(fieldName), value, caseInsensitive);
}

// Starts a new row in the buffer alone; the store and the view learn of it in post(), so cancel()
// has nothing to take back.
void MemTable::beginNew(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    m_buffer.assign(std::size_t(m_fields.size()), QVariant());
    // The place is remembered now, while the cursor is on the row to insert before; -1 means the
    // end.
    m_insertAt = atEnd || m_current < 0 ? -1 : m_current;
    m_state = State::Insert;
    // Auto numbers fill in as the rows come, one past the highest so far.
    m_autoNext.resize(std::size_t(m_fields.size()), 0);
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].type == FieldType::AutoInc) {
            int &next = m_autoNext[std::size_t(f)];
            // Zero means the counter is not known yet. It is worked out once from the stored rows,
            // hidden ones included: with 3 and 7 stored the next is 8, and without rows it is 1.
            if (next == 0) {
                int top = 0;
                for (const Row &r : m_rows)
                    top = std::max(top, r.values[std::size_t(f)].toInt());
                next = top + 1;
            }
            // The number is only proposed here. The counter moves on in post(), so a cancelled
            // insert leaves no gap.
            m_buffer[std::size_t(f)] = QVariant(next);
        }
    }
    emit stateChanged();
    // Called after the state change, so the handler can already set default values with
    // setValue().
    if (onNewRecord)
        onNewRecord(*this);
}

void MemTable::append()
{
    beginNew(true);
}

void MemTable::insert()
{
    beginNew(false);
}

void MemTable::edit()
{
    requireActive();
    // Also returns during an insert, so callers may use edit() to make sure that values can be
    // set.
    if (isEditing())
        return;
    if (m_current < 0)
        throw ProgramError(QStringLiteral("Cannot edit an empty dataset"));
    // The edit works on a copy; the stored row keeps its old values until post().
    m_buffer = m_rows[std::size_t(storeIndexOf(m_current))].values;
    m_state = State::Edit;
    emit stateChanged();
}

void MemTable::post()
{
    if (!isEditing())
        return;
    // The hook runs before the required-value check, so it can still fill such fields. An
    // exception from either leaves the table in edit mode with the buffer intact, for correction
    // or cancel().
    if (beforePost)
        beforePost(*this);
    // A required text field accepts an empty text, since the check is for null alone.
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields[f].required && !m_buffer[std::size_t(f)].isValid())
            throw Exception(QStringLiteral("“%1”必须有值").arg(m_fields[f].label()));

    if (m_state == State::Edit) {
        const int store = storeIndexOf(m_current);
        m_rows[std::size_t(store)].values = std::move(m_buffer);
        m_buffer.clear();
        m_state = State::Browse;
        // The new values may move the row or hide it, so the view is built anew and the cursor
        // follows the row's id. Without sort or filter the place can't change, and one row signal
        // is enough.
        if (!m_sortKeys.empty() || m_filter) {
            const qint64 id = m_rows[std::size_t(store)].id;
            rebuildView(id);
            notifyReset();
        } else if (signalsOn()) {
            emit rowChanged(m_current);
        }
    } else {
        // A number set by hand pushes the counter up: with 8 due next, posting 50 makes it 51, and
        // posting 3 leaves it at 8. This must be done before the buffer is moved away below.
        for (int f = 0; f < m_fields.size() && f < int(m_autoNext.size()); ++f)
            if (m_fields[f].type == FieldType::AutoInc && m_autoNext[std::size_t(f)] != 0)
                m_autoNext[std::size_t(f)] = std::max(m_autoNext[std::size_t(f)],
                                                      m_buffer[std::size_t(f)].toInt() + 1);
        Row r;
        // Ids grow and the row goes to the end of the store even for an insert in the middle,
        // whose place is kept by the view alone. storeIndexById() depends on this order.
        r.id = m_nextId++;
        r.values = std::move(m_buffer);
        m_buffer.clear();
        m_rows.push_back(std::move(r));
        const int store = int(m_rows.size()) - 1;
        m_state = State::Browse;
        const int hint = m_insertAt < 0 ? int(m_view.size()) : m_insertAt;
        const int pos = placeInView(store, hint);
        // A row the filter rejects is stored but not shown, and the cursor stays where it was.
        if (pos >= 0) {
            if (signalsOn())
                emit rowInserted(pos);
            // Set without notice, so afterScroll and currentRowChanged don't run for a posted new
            // row; the insertion signal has told the views.
            setCurrent(pos, false);
        }
        m_eof = m_bof = false;
    }
    emit stateChanged();
    // Runs last, in browse state, so the handler sees the finished row and may begin another edit.
    if (afterPost)
        afterPost(*this);
}

int MemTable::placeInView(int storeIndex, int hint)
{
    if (!passesFilter(storeIndex))
        return -1;
    int pos = hint;
    if (!m_sortKeys.empty()) {
        // Under a sort the hint gives way to the sorted place, behind rows with equal keys: a new
        // 3 in 1, 3, 3, 5 goes to position 3. The view must already be in order for this search.
        auto it = std::upper_bound(m_view.begin(), m_view.end(), storeIndex,
                                   [this](int a, int b) { return lessThan(a, b); });
        pos = int(it - m_view.begin());
    }
    pos = std::clamp(pos, 0, int(m_view.size()));
    m_view.insert(m_view.begin() + pos, storeIndex);
    return pos;
}

void MemTable::cancel()
{
    if (!isEditing())
        return;
    // Enough for both states, because the stored rows were not touched while editing.
    m_buffer.clear();
    m_state = State::Browse;
    emit stateChanged();
}

void MemTable::checkBrowseMode()
{
    // What was typed is saved when the cursor moves on, not lost. The hooks and checks of post()
    // apply, so callers must expect its exceptions.
    if (isEditing())
        post();
}

void MemTable::remove()
{
    requireActive();
    // A row being inserted is not stored yet, so removing it means giving up the insert, without
    // beforeDelete.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        post();
    if (m_current < 0)
        throw ProgramError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // Called while the row is still current and stored; an exception from the hook stops the
    // deletion with nothing changed.
    if (beforeDelete)
        beforeDelete(*this);
    const int store = storeIndexOf(m_current);
    const int pos = m_current;
    m_rows.erase(m_rows.begin() + store);
    m_view.erase(m_view.begin() + pos);
    // Erasing a stored row shifts those behind it down by one, and the view must follow. With the
    // view 4, 0, 2 and store row 2 deleted, 4, 0 remains and becomes 3, 0.
    for (int &v : m_view)
        if (v > store)
            --v;
    if (signalsOn())
        emit rowRemoved(pos);
    // The cursor goes to the row that moved into the gap, or to the new last row when the last one
    // was deleted. The position may thus be the same number for a different row.
    const int now = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_current = -2; // force the notification
    setCurrent(now);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

void MemTable::appendRecord(const QVariantList &values)
{
    append();
    try {
        // Extra values are ignored, and fields without a value keep what append() gave them: null,
        // an auto number or a default from onNewRecord.
        for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
            setValue(i, values[i]);
        post();
    } catch (...) {
        // Without the cancel the table would stay in insert state, and the next cursor move would
        // try to post the half-filled row.
        cancel();
        throw;
    }
}

QVariant MemTable::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw ProgramError(QStringLiteral("Field index out of range"));
    // During an edit or insert the buffer is read, so hooks and screens see the values not yet
    // posted.
    if (isEditing())
        return m_buffer[std::size_t(field)];
    // An open table without a current row reads as null instead of raising an error.
    if (m_current < 0)
        return QVariant();
    return m_rows[std::size_t(storeIndexOf(m_current))].values[std::size_t(field)];
}

QVariant MemTable::value(const QString &fieldName) const
{
    return value(fieldIndexOrThrow(fieldName));
}

void MemTable::setValue(int field, const QVariant &v)
{
    requireEditing();
    if (field < 0 || field >= m_fields.size())
        throw ProgramError(QStringLiteral("Field index out of range"));
    bool ok = false;
    // Converted into a local value first, so a refused value leaves the old one in the buffer.
    QVariant c = convert(m_fields[field].type, v, &ok);
    if (!ok)
        throw Exception(QStringLiteral("“%1”不是“%2”的有效值")
                            .arg(v.toString(), m_fields[field].name));
    m_buffer[std::size_t(field)] = std::move(c);
}

void MemTable::setValue(const QString &fieldName, const QVariant &v)
{
    setValue(fieldIndexOrThrow(fieldName), v);
}

// A quicker setValue() for text that answers false instead of throwing. Its parsers try the common
// forms first, and whatever they don't take goes through convert() at the end.
bool MemTable::assignText(int field, QStringView text)
{
    if (!isEditing() || field < 0 || field >= m_fields.size())
        return false;
    QVariant &slot = m_buffer[std::size_t(field)];
    const FieldType type = m_fields[field].type;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        // Stored without conversion, so an empty text stays an empty text here; for the other
        // types convert() makes it null.
        slot = QVariant(text.toString());
        return true;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        // A failure is not final: empty text, for one, drops to convert(), which accepts it as
        // null.
        const int v = NumberText::toInt(text, &ok);
        if (ok) {
            slot = QVariant(v);
            return true;
        }
        break;
    }
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong v = NumberText::toLongLong(text, &ok);
        if (ok) {
            slot = QVariant(v);
            return true;
        }
        break;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        const double v = NumberText::toDouble(text, &ok);
        if (ok && std::isfinite(v)) {
            slot = QVariant(v);
            return true;
        }
        break;
    }
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
        // Each local date-time built costs a time-zone conversion: build the
        // stored one directly instead of building it and then cutting it.
        QDateTime dt;
        if (fastDateTime(text, &dt, type)) {
            slot = QVariant(dt);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // `slot` is written only after success, so false means that the buffer is unchanged.
    bool ok = false;
    QVariant c = convert(type, QVariant(text.toString()), &ok);
    if (!ok)
        return false;
    slot = std::move(c);
    return true;
}

void MemTable::setAsString(int field, const QString &text)
{
    setValue(field, QVariant(text));
}

void MemTable::setAsString(const QString &fieldName, const QString &text)
{
    setValue(fieldIndexOrThrow(fieldName), QVariant(text));
}

QString MemTable::asString(int field) const
{
    return textOf(m_fields.at(field).type, value(field));
}

QString MemTable::asString(const QString &fieldName) const
{
    return asString(fieldIndexOrThrow(fieldName));
}

int MemTable::asInteger(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    // A number with a fraction is rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
    // null gives 0.
    if (v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return v.toInt();
}

qlonglong MemTable::asLargeInt(const QString &fieldName) const
{
    return value(fieldName).toLongLong();
}

double MemTable::asFloat(const QString &fieldName) const
{
    return value(fieldName).toDouble();
}

bool MemTable::asBoolean(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    // Text fields may hold a boolean as "True", "1" or "f", so the text goes through the boolean
    // rules of convert(). Unreadable text counts as false, as does null.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QVariant b = convert(FieldType::Boolean, v, &ok);
        return ok && b.toBool();
    }
    return v.toBool();
}

QDateTime MemTable::asDateTime(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    // A null gives the zero date, a valid moment, whereas text that can't be read gives an invalid
    // one. Callers that must tell null apart have to look at value().
    if (!v.isValid())
        return QDateTime(kZeroDate, QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return parseDateTimeText(v.toString(), FieldType::DateTime);
    return v.toDateTime();
}

QVariant MemTable::valueAt(int row, int field) const
{
    // Out of range gives null and not an exception, unlike value(), so a view may ask for a cell
    // that has just gone.
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_fields.size())
        return QVariant();
    // The row being edited shows its unposted values. During an insert the buffer belongs to no
    // visible row yet, so the current row keeps showing its stored ones.
    if (row == m_current && isEditing() && m_state == State::Edit)
        return m_buffer[std::size_t(field)];
    return m_rows[std::size_t(storeIndexOf(row))].values[std::size_t(field)];
}

QString MemTable::textAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    return textOf(m_fields[field].type, valueAt(row, field));
}

QVariant MemTable::storedValue(int storeIndex, int field) const
{
    // Takes a store index, not a view position, and therefore reaches rows that the filter hides.
    if (storeIndex < 0 || storeIndex >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[std::size_t(storeIndex)].values[std::size_t(field)];
}

void MemTable::copyRecordFrom(const MemTable &source, CopyBy by, int fromField)
{
    requireEditing();
    if (by == CopyBy::Name) {
        // Fields missing in the source keep their value, and so do those before `fromField`: with
        // 1 the first field is left alone.
        for (int f = std::max(0, fromField); f < m_fields.size(); ++f) {
            const int s = source.fieldIndex(m_fields[f].name);
            if (s >= 0)
                setValue(f, source.value(s));
        }
    } else {
        // By position the shorter of the two tables sets the limit. Values are converted to this
        // table's types, and one that does not fit raises an error.
        const int n = std::min(fieldCount(), source.fieldCount());
        for (int f = std::max(0, fromField); f < n; ++f)
            setValue(f, source.value(f));
    }
}

void MemTable::appendAllFrom(const MemTable &source, CopyBy by, int fromField)
{
    requireActive();
    // Holds the model signals back, so attached views reload once at the end instead of following
    // each row.
    disableControls();
    try {
        for (int r = 0; r < source.rowCount(); ++r) {
            append();
            if (by == CopyBy::Name) {
                for (int f = std::max(0, fromField); f < m_fields.size(); ++f) {
                    const int s = source.fieldIndex(m_fields[f].name);
                    // Read by row number, so the source's cursor does not move. A copied auto
                    // number replaces the proposed one, and post() raises the counter to match.
                    if (s >= 0)
                        setValue(f, source.valueAt(r, s));
                }
            } else {
                const int n = std::min(fieldCount(), source.fieldCount());
                for (int f = std::max(0, fromField); f < n; ++f)
                    setValue(f, source.valueAt(r, f));
            }
            post();
        }
    } catch (...) {
        // The half-filled row is dropped and the signals are released before the error goes on;
        // rows posted before it stay in the table.
        cancel();
        enableControls();
        throw;
    }
    enableControls();
}

// ---- sort and filter ------------------------------------------------------

bool MemTable::passesFilter(int storeIndex) const
{
    if (!m_filter)
        return true;
    return m_filter(MemRow(*this, storeIndex));
}

// Goes through the keys in order until one differs. Rows equal in all keys answer false both ways,
// which the standard sort and search functions require of a comparison.
bool MemTable::lessThan(int a, int b) const
{
    for (const SortKey &k : m_sortKeys) {
        const int c = compareValues(m_rows[std::size_t(a)].values[std::size_t(k.field)],
                                    m_rows[std::size_t(b)].values[std::size_t(k.field)],
                                    m_fields[k.field].type);
        // For a descending key the test is turned round, which also puts nulls last.
        if (c != 0)
            return k.descending ? c > 0 : c < 0;
    }
    return false;
}

// Builds the view from the store and puts the cursor on the row with `keepId`, or on the first row
// when that one is hidden or gone. It sends no signals, so callers follow it with notifyReset().
void MemTable::rebuildView(qint64 keepId)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (passesFilter(i))
            m_view.push_back(i);
    // A stable sort leaves rows with equal keys in the order they were added, and the same sort
    // run again gives the same view.
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessThan(a, b); });
    int pos = -1;
    if (keepId >= 0) {
        // An id that is not found gives -1, which the view does not contain, so the cursor falls
        // back to the first row.
        const int s = storeIndexById(keepId);
        auto it = std::find(m_view.begin(), m_view.end(), s);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    if (pos < 0)
        pos = m_view.empty() ? -1 : 0;
    m_current = pos;
    m_eof = m_bof = m_view.empty();
}

void MemTable::setSort(const QString &spec)
{
    requireActive();
    checkBrowseMode();
    // Gathered in a local list, so a wrong field name or direction raises its error while the old
    // sort is still in force.
    std::vector<SortKey> keys;
    const QStringList parts = spec.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Each part is a field name and an optional direction: "Name, Price desc" gives Name
        // ascending, then Price descending. An empty text gives no keys, which returns to the
        // order of adding.
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int f = fieldIndexOrThrow(words[0]);
        bool desc = false;
        if (words.size() > 1) {
            if (words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
                desc = true;
            else if (words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0)
                throw ProgramError(QStringLiteral("Bad sort order '%1'").arg(words[1]));
        }
        keys.push_back({f, desc});
    }
    // Must be taken before the view is rebuilt, because m_current is a position in the old one.
    const qint64 keep = bookmark();
    m_sortKeys = std::move(keys);
    m_sortSpec = spec.trimmed();
    rebuildView(keep);
    notifyReset();
}

void MemTable::setSortedField(const QString &fieldName, bool descending)
{
    setSort(fieldName.isEmpty() ? QString() : fieldName + (descending ? QStringLiteral(" DESC") : QString()));
}

void MemTable::setFilter(std::function<bool(const MemRow &)> filter)
{
    // Posted under the old filter, as the edited row belongs to the old view. An empty function as
    // the new filter shows every row.
    checkBrowseMode();
    const qint64 keep = bookmark();
    m_filter = std::move(filter);
    rebuildView(keep);
    notifyReset();
}

void MemTable::refresh()
{
    checkBrowseMode();
    // Applies sort and filter again, for a filter whose answer depends on something outside the
    // rows.
    rebuildView(bookmark());
    notifyReset();
}

// ---- fill -------------------------------------------------------------------

void MemTable::fillFromQuery(QSqlQuery &query, bool defineFields)
{
    const QSqlRecord rec = query.record();
    // Maps each query column to a field index; -1 marks a column without a field, which is
    // skipped.
    std::vector<int> target(std::size_t(rec.count()), -1);
    disableControls();
    try {
        if (defineFields) {
            // This closes the table and drops its rows, so it has to be opened again once the
            // fields are there.
            clearFields();
            for (int i = 0; i < rec.count(); ++i) {
                // Types not listed below end up as text.
                FieldType t = FieldType::WideString;
                switch (rec.field(i).metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Short:
                case QMetaType::UShort:
                    t = FieldType::Integer;
                    break;
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                case QMetaType::ULong:
                    t = FieldType::LargeInt;
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    t = FieldType::Float;
                    break;
                case QMetaType::Bool:
                    t = FieldType::Boolean;
                    break;
                case QMetaType::QDateTime:
                    t = FieldType::DateTime;
                    break;
                case QMetaType::QDate:
                    t = FieldType::Date;
                    break;
                case QMetaType::QTime:
                    t = FieldType::Time;
                    break;
                default:
                    t = FieldType::WideString;
                    break;
                }
                QString name = rec.fieldName(i);
                // A join can return the same column name twice, which addField() would refuse. A
                // second "id" in column 3 becomes "id_3".
                if (fieldIndex(name) >= 0)
                    name += QLatin1Char('_') + QString::number(i);
                target[std::size_t(i)] = addField(name, t);
            }
            open();
        } else {
            // With fields already defined the rows are added to those present, and columns are
            // matched by name without regard to case.
            requireActive();
            for (int i = 0; i < rec.count(); ++i)
                target[std::size_t(i)] = fieldIndex(rec.fieldName(i));
        }
        checkBrowseMode();
        if (query.isActive() && query.isSelect()) {
            // A query that has already been stepped is wound back, or its first rows would be
            // missing. One not yet read is left alone, which suits forward-only queries.
            if (query.at() != QSql::BeforeFirstRow)
                query.seek(QSql::BeforeFirstRow);
            while (query.next()) {
                append();
                for (int i = 0; i < rec.count(); ++i)
                    if (target[std::size_t(i)] >= 0)
                        setValue(target[std::size_t(i)], query.value(i));
                post();
            }
        }
    } catch (...) {
        // The same clean-up as in appendAllFrom(): the open row is given up, earlier ones stay,
        // and the count of held signals is balanced.
        cancel();
        enableControls();
        throw;
    }
    enableControls();
    // Posting has left the cursor on the last shown row. It is moved after the signals are back
    // on, so that attached views hear of it.
    first();
}

// ---- batching ------------------------------------------------------------

void MemTable::disableControls()
{
    // A count and not a flag, so nested calls work: the signals return with the last matching
    // enableControls().
    ++m_disableCount;
}

void MemTable::enableControls()
{
    // A call too many is ignored; a negative count would upset the later pairs.
    if (m_disableCount == 0)
        return;
    // The reset goes out even if nothing changed in between.
    if (--m_disableCount == 0)
        notifyReset();
}

void MemTable::notifyReset()
{
    if (!signalsOn()) {
        // Remembered for later, since views can't be told now.
        m_pendingReset = true;
        return;
    }
    m_pendingReset = false;
    emit modelReset();
    // Sent after the reset, because a view loses its selection on a model reset and needs the
    // current row again.
    emit currentRowChanged(m_current);
}

void MemTable::reserve(int rows)
{
    // Sets room aside and adds no rows; a negative number counts as 0, as the cast would make it
    // huge.
    m_rows.reserve(std::size_t(std::max(0, rows)));
    m_view.reserve(std::size_t(std::max(0, rows)));
}

} // namespace quellix
