#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// What every comparison offers: where a row exists, in the order of its
// filter box (see CltSvrCompareFilter).
struct CltSvrCompareKinds
{
    enum Existence { exAll, exBoth, exLocal, exServer, exLocalOnly, exServerOnly, exBrokenCorr };
};

// The columns every comparison row has; each comparison adds its own.
struct CltSvrCompareRow
{
    int localId = 0;
    int globalId = 0;
    int globalId2 = 0;
    QString code;
    QString name;
    bool stopped = false;
    int hasCorr = 0;
    bool BothSides() const { return globalId > 0 && globalId2 > 0 && globalId == globalId2; }
};

// What every local-against-server comparison does with its scratch table
// (CltSvrCompare_Item, CltSvrCompare_Employee) once the local rows are in
// it: sets each server row beside the local row of the same uGUID, or as a
// row of its own, and names the rows only the server has.
class CltSvrCompareTable
{
public:
    // `table` is one of the comparison tables' own names.
    CltSvrCompareTable(DbConnection &db, const char *table) : m_db(db), m_table(QString::fromLatin1(table)) {}

    // Sets the server row of that uGUID and server id beside its local row
    // with the key map's verdict. A blank uGUID never matches: such a server
    // row stands on its own, inserted by `insertServerOnly`, which answers
    // the new row's id.
    void PlaceServerRow(const QString &guid, int globalId, const std::function<int()> &insertServerOnly);
    // The server ids of the rows only the server has, joined by ",".
    QString ServerOnlyIds() const;
    // The rows meeting `where` (a condition of the caller's own pieces) in
    // table order: the common columns, then `extraColumns`, which `readExtra`
    // takes from the query starting at column 7.
    template <class Row>
    QList<Row> Rows(const QString &where, const QString &extraColumns,
                    const std::function<void(const QSqlQuery &q, Row &row)> &readExtra) const
    {
        QSqlQuery q = query(where, extraColumns);
        QList<Row> rows;
        while (q.next()) {
            Row row;
            readCommon(q, row);
            readExtra(q, row);
            rows << row;
        }
        return rows;
    }

private:
    QSqlQuery query(const QString &where, const QString &extraColumns) const;
    static void readCommon(const QSqlQuery &q, CltSvrCompareRow &row);

    DbConnection &m_db;
    QString m_table;
};

} // namespace quellix
