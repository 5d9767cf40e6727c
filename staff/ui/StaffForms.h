#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class FingerprintEnroll;
class IUploadQueue;
class Tdm_CardDevice;
class TdmSystemWin;

// What this folder's forms use, handed in by start-up.
struct StaffServices
{
    DbConnection *db = nullptr;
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
};

// The employee list (201) and the wage items (204), registered with the
// dispatcher at start-up. A read-only right opens them read-only.
class StaffForms
{
public:
    StaffForms() = delete;
    static void Register(TdmSystemWin &systemWin, const StaffServices &services);
};

} // namespace quellix
