/*
 * Hands the request straight to ServiceChargeRun's static reader, adding only the shop's
 * connection.
 */
#include "ServiceChargeRecords.h"

#include "ServiceChargeRun.h"

namespace quellix {

void ServiceChargeRecords::Read(const QDate &from, const QDate &to, MemTable &rows) const
{
    ServiceChargeRun::ReadRecords(m_db, from, to, rows);
}

} // namespace quellix
