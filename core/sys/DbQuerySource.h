#pragma once

#include "core/data/IQuerySource.h"

namespace quellix {

class DbConnection;

// The query source of the lists over one connection. The data modules hold
// one on their connection and hand it to their list forms.
class DbQuerySource : public IQuerySource
{
public:
    explicit DbQuerySource(DbConnection &db) : m_db(db) {}

    void FillRows(const QString &sql, const QVariantList &params, MemTable &rows) override;
    void FillRowsWatched(const QString &sql, const QVariantList &params, MemTable &rows,
                         const std::function<void()> &tick) override;
    QList<TQuerySymbol> Symbols() override;
    QList<TQuerySymbol> SymbolsOf(TQueryDataType type, QString *defaultValue = nullptr) override;

private:
    DbConnection &m_db;
};

} // namespace quellix
