#pragma once

#include "staff/AttendanceStore.h"
#include "staff/CheckWorkStore.h"
#include "staff/EmployeeEnrollStore.h"
#include "staff/EmployeeStore.h"
#include "staff/WageItemStore.h"

#include <memory>

namespace quellix {

class DbConnection;
class Tdm_DAO;
class IRunContext;

// The stores the staff screens work with, made on the program's connection.
// Start-up hands the screens one, so they reach the database only through a
// store and never hold the connection themselves.
class StaffStores
{
public:
    // The clock stamps the day an employee or a class is entered.
    explicit StaffStores(DbConnection &db, IRunContext *clock = nullptr) : m_db(db), m_clock(clock) {}

    std::unique_ptr<EmployeeStore> Employees(EmployeeStore::MakeNewCode makeNewCode,
                                             EmployeeStore::QueueEmployee queueEmployee) const;
    std::unique_ptr<EmployeeEnrollStore> Enrollments() const;
    std::unique_ptr<WageItemStore> WageItems(WageItemStore::MakeNewCode makeNewCode) const;
    std::unique_ptr<AttendanceStore> Attendance(Tdm_DAO &dao) const;
    std::unique_ptr<CheckWorkStore> CheckWork() const;

private:
    DbConnection &m_db;
    IRunContext *m_clock;
};

} // namespace quellix
