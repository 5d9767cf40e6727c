/*
 * Turns condition rows into SQL text with placeholders, the values to bind and a sentence for the
 * user. Build looks up each row's column and comparison, quotes the field, and lets DayRange write
 * a date comparison where it can; the other cases are written out in place. Each placeholder added
 * to the SQL must be matched by a value added to params in the same step, since they are bound by
 * position alone.
 */
#include "QueryCondition.h"


#include <QDate>

namespace quellix {

TQueryDataType QueryCondition::DataTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
        return TQueryDataType::Number;
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        return TQueryDataType::Date;
    default:
        return TQueryDataType::Text;
    }
}

void QueryCondition::DefineRows(MemTable &rows)
{
    // The fields are defined while the table is closed. It must be open again at the end, because
    // Build gives an empty condition for a table that is not active.
    rows.close();
    rows.clearFields();
    for (const char *name : {"LG", "Name", "Compare", "Value", "KeyValue"})
        rows.addField(QString::fromLatin1(name), FieldType::String, 255);
    rows.open();
}

// Build joins the SQL by the same two codes, so a new code has to be added in both places.
QString QueryCondition::LogicText(const QString &lg)
{
    if (lg == QLatin1String("1"))
        return QStringLiteral("并且");
    if (lg == QLatin1String("2"))
        return QStringLiteral("或者");
    return QString();
}

QString QueryCondition::QuoteField(const QString &fieldName)
{
    QStringList parts;
    for (QString part : fieldName.trimmed().split(QLatin1Char('.'))) {
        part = part.trimmed();
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            part = part.mid(1, part.size() - 2);
        // Doubling the quotes keeps a name inside its own quotes. The brackets go first:
        // a.[My"Col] becomes "a"."My""Col".
        part.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        parts << QLatin1Char('"') + part + QLatin1Char('"');
    }
    return parts.join(QLatin1Char('.'));
}

QString QueryCondition::DateValue(const QString &text)
{
    const QString t = text.trimmed();
    // M and d take one digit or two, and the result is padded: "2024/1/5" becomes "2024-01-05", a
    // form SQLite's date() can read. A text that date() cannot read gives NULL there, and the
    // comparison matches nothing.
    for (const char *format : {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return t;
}

QString QueryCondition::DayRange(const QString &field, const QString &symbol)
{
    // The stamps are text that sorts as time does, so a day is the range from
    // its start to the next day's; a comparison of the stamp itself can use
    // the column's index, where date() of it reads every row.
    const QString start = QStringLiteral("date(?)");
    const QString next = QStringLiteral("date(?, '+1 day')");
    // For the day 2024-01-31 this is from "2024-01-31" up to but not including "2024-02-01", so a
    // stamp late that evening still matches. ">" likewise starts at the next day, and "<=" runs up
    // to it. The brackets keep the pair together among the And and Or of other rows.
    if (symbol == QLatin1String("="))
        return QStringLiteral("(%1 >= %2 and %1 < %3)").arg(field, start, next);
    if (symbol == QLatin1String("<>"))
        return QStringLiteral("(%1 < %2 or %1 >= %3)").arg(field, start, next);
    if (symbol == QLatin1String(">"))
        return QStringLiteral("%1 >= %2").arg(field, next);
    if (symbol == QLatin1String(">="))
        return QStringLiteral("%1 >= %2").arg(field, start);
    if (symbol == QLatin1String("<"))
        return QStringLiteral("%1 < %2").arg(field, start);
    if (symbol == QLatin1String("<="))
        return QStringLiteral("%1 < %2").arg(field, next);
    return QString();
}

TQueryCondition QueryCondition::Build(MemTable &rows, const QList<TQueryColumn> &columns,
                                      const QList<TQuerySymbol> &symbols, QString &readable)
{
    TQueryCondition out;
    readable.clear();
    if (!rows.isActive())
        return out;
    rows.checkBrowseMode();
    // The Name cell holds the column's id as text, not its name; a text that is no number finds no
    // column.
    auto columnOf = [&columns](const QString &key) -> const TQueryColumn * {
        bool ok = false;
        const int id = key.trimmed().toInt(&ok);
        if (!ok)
            return nullptr;
        for (const TQueryColumn &c : columns)
            if (c.id == id)
                return &c;
        return nullptr;
    };
    auto symbolOf = [&symbols](const QString &value) -> const TQuerySymbol * {
        for (const TQuerySymbol &s : symbols)
            if (s.value == value)
                return &s;
        return nullptr;
    };

    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString lg = rows.textAt(row, rows.fieldIndex(QStringLiteral("LG"))).trimmed();
        const QString name = rows.textAt(row, rows.fieldIndex(QStringLiteral("Name")));
        const QString compare = rows.textAt(row, rows.fieldIndex(QStringLiteral("Compare"))).trimmed();
        const QString value = rows.textAt(row, rows.fieldIndex(QStringLiteral("Value")));
        const QString keyValue = rows.textAt(row, rows.fieldIndex(QStringLiteral("KeyValue")));
        const TQueryColumn *column = columnOf(name);
        // Only comparisons of the table reach the SQL.
        const TQuerySymbol *symbol = compare.isEmpty() ? nullptr : symbolOf(compare);
        const bool logicOk = row == 0 || lg == QLatin1String("1") || lg == QLatin1String("2");
        // Tested before anything of the row is added, so the SQL never ends in a dangling And or
        // Or. The first row's logic code is not looked at.
        if (!logicOk || !column || !symbol)
            break;

        if (row > 0) {
            // The rows are joined without brackets, so SQL's own precedence holds: A Or B And C
            // means A Or (B And C).
            out.sql += lg == QLatin1String("1") ? QStringLiteral(" And ") : QStringLiteral(" Or ");
            readable += LogicText(lg) + QLatin1Char(' ');
        }
        const QString field = QuoteField(column->fieldName);
        readable += column->titleName + QLatin1Char(' ');
        readable += symbol->name + QLatin1Char(' ');
        // The key, when there is one, is what gets compared; the readable text shows the value the
        // user saw.
        QString bound = keyValue.isEmpty() ? value : keyValue;
        const bool pattern = symbol->value.compare(QLatin1String("Like"), Qt::CaseInsensitive) == 0
                             || symbol->value.compare(QLatin1String("Not Like"), Qt::CaseInsensitive) == 0;
        const QString dayRange = column->dataType == TQueryDataType::Date && !pattern ? DayRange(field, symbol->value)
                                                                                       : QString();
        if (!dayRange.isEmpty()) {
            out.sql += QLatin1Char(' ') + dayRange;
            const QString day = DateValue(bound);
            out.params << day;
            // "=" and "<>" name the day twice, and each placeholder needs its own value.
            if (dayRange.count(QLatin1Char('?')) == 2)
                out.params << day;
            readable += value + QLatin1Char(' ');
            continue;
        }
        // Reached by patterns and by comparisons without a range. The stamp is cut to its day, so
        // a pattern is matched against text such as "2024-01-31".
        if (column->dataType == TQueryDataType::Date)
            out.sql += QStringLiteral(" date(%1)").arg(field);
        else
            out.sql += QLatin1Char(' ') + field + QLatin1Char(' ');
        out.sql += QLatin1Char(' ') + symbol->value;

        // A pattern is bound as text for every kind of column, numbers included, which is why the
        // date and number branches below leave it out.
        if (pattern)
            bound = QLatin1Char('%') + bound + QLatin1Char('%');
        if (column->dataType == TQueryDataType::Date && !pattern) {
            out.sql += QStringLiteral(" date(?)");
            out.params << DateValue(bound);
        } else if (column->dataType == TQueryDataType::Number && !pattern) {
            out.sql += QStringLiteral(" ?");
            bool ok = false;
            // Bound as a number so that SQLite compares by size, not as text: " 12.50" is bound as
            // 12.5. A text with a thousands comma is not read as a number here.
            const double number = bound.trimmed().toDouble(&ok);
            // A text that is no number matches nothing instead of failing.
            out.params << (ok ? QVariant(number) : QVariant(bound));
        } else {
            out.sql += QStringLiteral(" ?");
            out.params << bound;
        }
        readable += value + QLatin1Char(' ');
    }
    if (!rows.isEmpty())
        rows.first();
    return out;
}

} // namespace quellix
