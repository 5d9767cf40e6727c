#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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

// What this folder's forms use, handed in by start-up.
struct StaffServices
{
    // The stores the screens work with, on the program's connection.
    const StaffStores *stores = nullptr;
    // The job tree of the employee list.
    const ItemStores *itemStores = nullptr;
    // The code tree's uploads (the job tree of the employee list).
    IUploadQueue *uploads = nullptr;
    // The next code of a code rule after what the statement answers.
    std::function<QString(const QString &maxCodeSql, const QString &kind)> makeNewCode;
    // Queues an employee row for upload after every change.
    std::function<void(int employeeId)> queueEmployee;
    // The fingerprint module's enrolment (templates of owner kind 2).
    FingerprintEnroll *enroll = nullptr;
    // Fingerprint enrolment switched on for this machine (config.ini).
    std::function<bool()> enrollEnabled;
    // Switched on and the reader ready.
    std::function<bool()> canUseEnroll;
    // The member-card reader whose cards give employee card numbers; may be null.
    Tdm_CardDevice *cardDevice = nullptr;

    // Attendance: the shared data access object, the method switch, the
    // punch window minutes, the business clock, the built-in administrator,
    // the employee look-ups by card and by id, and the fingerprint search.
    Tdm_DAO *dao = nullptr;
    std::function<bool()> newAttendance;
    std::function<int()> beforeMinutes;
    std::function<int()> afterMinutes;
    std::function<QDateTime()> now;
    std::function<bool()> isSystemAdmin;
    std::function<int(const QString &cardCode, QString &name)> findByCard;
    std::function<void(int employeeId, QString &cardCode, QString &name)> cardAndName;
    FingerprintReader *fingerprint = nullptr;
    // The logged-in user's name (who last changed a check-work record).
    std::function<QString()> userName;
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
