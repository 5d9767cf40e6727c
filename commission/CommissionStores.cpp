/*
 * Runs the sheet queries meant for worker threads on a connection obtained for the calling thread.
 */
#include "CommissionStores.h"

#include "core/sys/DbConnection.h"

namespace quellix {

CommissionStores::CommissionStores(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

SheetRows CommissionStores::FetchCardAndSaleGains(const CardAndSaleGainList::Filter &filter) const
{
    // Nothing but the settings is taken from `m_db`; a query run on `m_db` itself here would share
    // the window's connection with a worker.
    DbConnection &db = DbConnection::forCurrentThread(m_db.settings());
    return CardAndSaleGainList(db).Fetch(filter);
}

SheetRows CommissionStores::FetchCombinedTurnover(const EmployeeTurnoverTotals::Period &period, int jobId) const
{
    return EmployeeTurnoverTotals(DbConnection::forCurrentThread(m_db.settings())).FetchCombined(period, jobId);
}

EmployeeTurnoverTotals::ItemSheet CommissionStores::FetchItemTurnover(const EmployeeTurnoverTotals::ItemFilter &filter) const
{
    return EmployeeTurnoverTotals(DbConnection::forCurrentThread(m_db.settings())).FetchItems(filter);
}

} // namespace quellix
