#pragma once

#include <QString>

namespace quellix {

class FingerprintEnroll;
class FingerprintReader;
class Tdm_DAO;
class IUploadQueue;
class ItemStores;
class StaffStores;
class Tdm_CardDevice;
class FunctionRegistry;
class IReportListScreens;
class IAttendanceSettings;
class IEmployeeLookup;
class IStaffSystem;

// What this folder's forms use, handed in by start-up.
struct StaffServices
{
    // The stores the screens work with, on the program's connection.
    const StaffStores *stores = nullptr;
    // The job tree of the employee list.
    const ItemStores *itemStores = nullptr;
    // The code tree's uploads (the job tree of the employee list).
    IUploadQueue *uploads = nullptr;
    // The clock, the session, the code rules, the employee upload and the
    // fingerprint switches.
    IStaffSystem *system = nullptr;
    // The fingerprint module's enrolment (templates of owner kind 2).
    FingerprintEnroll *enroll = nullptr;
    // The member-card reader whose cards give employee card numbers; may be null.
    Tdm_CardDevice *cardDevice = nullptr;

    // Attendance: the shared data access object, the method switch and the
    // punch window minutes, the employee look-ups by card and by id, and the
    // fingerprint search.
    Tdm_DAO *dao = nullptr;
    IAttendanceSettings *attendance = nullptr;
    IEmployeeLookup *employees = nullptr;
    FingerprintReader *fingerprint = nullptr;
    // The database's reports of a function number (605 under the
    // check-work method).
    IReportListScreens *reportLists = nullptr;
};

// The employee list (201), the wage items (204) and the attendance screens
// (602-606, 608) of the method the shop chose, registered with the
// dispatcher at start-up. A read-only right opens them read-only.
class StaffForms
{
public:
    StaffForms() = delete;
    static void Register(FunctionRegistry &systemWin, const StaffServices &services);

private:
    static void registerAttendance(FunctionRegistry &systemWin, const StaffServices &services);
};

} // namespace quellix
