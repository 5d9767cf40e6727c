#pragma once

#include <QDate>
#include <QList>

namespace quellix {

class DbConnection;

// The refresh of the daily stock movement rows of some products on one day,
// run by the desk's worker pool on the pool's own connection.
class IDayMovementRefresh
{
public:
    virtual ~IDayMovementRefresh() = default;
    virtual void RefreshDay(DbConnection &db, const QDate &day, const QList<int> &products) = 0;
};

} // namespace quellix
