/*
 * Makes the staff stores on demand over one shared connection. Each call returns a new store owned
 * by the caller, and the connection has to outlive it.
 */
#include "StaffStores.h"

namespace quellix {

std::unique_ptr<EmployeeStore> StaffStores::Employees(EmployeeStore::MakeNewCode makeNewCode,
                                                      EmployeeStore::QueueEmployee queueEmployee) const
{
    // The callbacks are moved into the store, so each store has its own pair.
    return std::make_unique<EmployeeStore>(m_db, std::move(makeNewCode), std::move(queueEmployee), m_clock);
}

std::unique_ptr<EmployeeEnrollStore> StaffStores::Enrollments() const
{
    return std::make_unique<EmployeeEnrollStore>(m_db);
}

std::unique_ptr<WageItemStore> StaffStores::WageItems(WageItemStore::MakeNewCode makeNewCode) const
{
    return std::make_unique<WageItemStore>(m_db, std::move(makeNewCode));
}

std::unique_ptr<AttendanceStore> StaffStores::Attendance(Tdm_DAO &dao) const
{
    // The DAO comes from the caller on each call, because StaffStores keeps only the connection
    // and the clock.
    return std::make_unique<AttendanceStore>(m_db, dao, m_clock);
}

std::unique_ptr<CheckWorkStore> StaffStores::CheckWork() const
{
    return std::make_unique<CheckWorkStore>(m_db);
}

} // namespace quellix
