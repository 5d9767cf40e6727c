#pragma once

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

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
// before the caller writes to the tables they came from.
inline std::vector<BookingRow> ReadBookingRows(DbConnection &db, const QString &sql, const QVariantList &params = {})
{
    std::vector<BookingRow> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    return rows;
}

} // namespace quellix
