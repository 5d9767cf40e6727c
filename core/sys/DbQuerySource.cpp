#include "DbQuerySource.h"

#include "DbConnection.h"
#include "core/data/MemTable.h"

#include <QSqlQuery>

namespace quellix {

void DbQuerySource::FillRows(const QString &sql, const QVariantList &params, MemTable &rows)
{
    QSqlQuery q = m_db.query(sql, params);
    rows.fillFromQuery(q, false);
}

QList<TQuerySymbol> DbQuerySource::Symbols()
{
    QList<TQuerySymbol> out;
    QSqlQuery q = m_db.query(QStringLiteral("select SymbolName, SymbolValue from Query_SymbolDefine order by ID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<TQuerySymbol> DbQuerySource::SymbolsOf(TQueryDataType type, QString *defaultValue)
{
    QList<TQuerySymbol> out;
    QSqlQuery q = m_db.query(QStringLiteral("select B.SymbolName, B.SymbolValue, A.DefaultSym from Query_SymbolCor A "
                                            "join Query_SymbolDefine B on A.SymbolID=B.ID where A.DataTypeID=? "
                                            "order by B.ID"),
                             {int(type)});
    if (defaultValue)
        defaultValue->clear();
    while (q.next()) {
        out.append({q.value(0).toString(), q.value(1).toString()});
        if (defaultValue && defaultValue->isEmpty() && q.value(2).toInt() == 1)
            *defaultValue = q.value(1).toString();
    }
    return out;
}

} // namespace quellix
