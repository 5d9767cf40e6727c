#pragma once

#include "core/data/IQuerySource.h"
#include "core/data/MemTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quellix {

// One column the find dialog offers: its index in the caller's grid, the name
// used in the SQL, the title, its kind and, when it has one, its value list.
struct TQueryColumn
{
    int id = 0;
    QString fieldName;
    QString titleName;
    TQueryDataType dataType = TQueryDataType::Text;
    QStringList items;
    QStringList values;
};

// A condition ready for a WHERE clause: the text holds a "?" for every value,
// bound in order from params, so nothing the user typed becomes SQL.
struct TQueryCondition
{
    QString sql;
    QVariantList params;

    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

// Turns the find dialog's condition rows into a condition and a readable
// text. Column names come only from the column list and comparisons only
// from Query_SymbolDefine; every value is bound.
class QueryCondition
{
public:
    QueryCondition() = delete;

    // The kind of column a field of this type is: integers and floats are
    // numbers, dates and times dates, everything else (small integers and
    // currency amounts included) text.
    static TQueryDataType DataTypeOf(FieldType type);

    // The fields of a condition-row table: LG, Name, Compare, Value, KeyValue.
    static void DefineRows(MemTable &rows);

    // Reads the rows from the first in order; the first row that is not
    // complete ends the reading. The table is left on its first row.
    static TQueryCondition Build(MemTable &rows, const QList<TQueryColumn> &columns,
                                 const QList<TQuerySymbol> &symbols, QString &readable);

    // A field name quoted for SQLite; "a.vhrName" is quoted part by part.
    static QString QuoteField(const QString &fieldName);
    // A date the user typed ("2024/01/31", "2024-1-31") as SQLite compares
    // it; the text itself when it is not a date.
    static QString DateValue(const QString &text);
    // A date column compared by its day as a range on the stamp itself, with
    // one "?" or two, each the day; empty for a comparison it has no range for.
    static QString DayRange(const QString &field, const QString &symbol);

    static QString LogicText(const QString &lg);
};

} // namespace quellix
