#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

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

private:
    DbConnection &m_db;
    QString m_table;
};

} // namespace quellix
