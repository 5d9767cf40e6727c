#pragma once

#include <QDate>

namespace quellix {

class DbConnection;
class MemTable;

// The shop's own record of the service charges made, as the charge history
// window lists it; it reads the shop's database so the window holds none.
class ServiceChargeRecords
{
public:
    explicit ServiceChargeRecords(DbConnection &db) : m_db(db) {}

    // The charges in the order they were made; with a valid `from`, only
    // those of the business days from `from` to `to`.
    void Read(const QDate &from, const QDate &to, MemTable &rows) const;

private:
    DbConnection &m_db;
};

} // namespace quellix
