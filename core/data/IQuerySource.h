#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace quellix {

class MemTable;

// The kind of column a condition row compares: decides the comparisons
// offered and how the value is written.
enum class TQueryDataType { Text = 1, Date = 2, Number = 3 };

// One comparison of Query_SymbolDefine: as shown and as written into SQL.
struct TQuerySymbol
{
    QString name;
    QString value;
};

// What a list window and its find dialog ask of the data side: the rows of
// a list's statement and the comparisons a condition may use. A data module
// hands one out, so a list form runs on the module's connection without
// holding one itself.
class IQuerySource
{
public:
    virtual ~IQuerySource() = default;

    // Runs the statement with its values bound in order and fills `rows`
    // (its fields already set by the list; they are matched by name). Raises
    // the database's failure.
    virtual void FillRows(const QString &sql, const QVariantList &params, MemTable &rows) = 0;
    // The same, calling `tick` every few thousand steps of the statement, so
    // the window can show how long the search runs and keep painting while
    // it does. A source that cannot watch its statement just fills.
    virtual void FillRowsWatched(const QString &sql, const QVariantList &params, MemTable &rows,
                                 const std::function<void()> &tick)
    {
        (void)tick;
        FillRows(sql, params, rows);
    }
    // The comparisons of Query_SymbolDefine, all or those of one kind (the
    // proposed one is marked through defaultValue).
    virtual QList<TQuerySymbol> Symbols() = 0;
    virtual QList<TQuerySymbol> SymbolsOf(TQueryDataType type, QString *defaultValue = nullptr) = 0;
};

} // namespace quellix
