#pragma once

#include "core/sys/DbConnection.h"

#include <QSqlRecord>

#include <vector>

namespace quellix {

// A row the stock booking steps read before they write: a bill line or a
// link, the product or line it refers to, and a quantity.
struct BookingRow
{
    int id = 0;
    int ref = 0;
    double quantity = 0;
};

// The rows of a statement whose first three columns are those, read whole
// (through the connection's kept prepared statement) before the caller
// writes to the tables they came from.
inline std::vector<BookingRow> ReadBookingRows(DbConnection &db, const QString &sql, const QVariantList &params = {})
{
    std::vector<BookingRow> rows;
    for (const QSqlRecord &r : db.records(sql, params))
        rows.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toDouble()});
    return rows;
}

} // namespace quellix
