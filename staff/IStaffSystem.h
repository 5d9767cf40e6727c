#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What the staff screens ask of the system module and the upload queue:
// the business clock and the session, the code rules and the upload of a
// changed employee, and the machine's fingerprint switches. Start-up
// implements it over the program's modules.
class IStaffSystem
{
public:
    virtual ~IStaffSystem() = default;

    // ---- the business clock and the session
    virtual QDateTime Now() = 0;
    // The logged-in user's name (who last changed a check-work record).
    virtual QString UserName() = 0;
    virtual bool IsSystemAdmin() = 0;

    // ---- the records
    // The next code of a code rule after what the statement answers.
    virtual QString MakeNewCode(const QString &maxCodeSql, const QString &kind) = 0;
    // Queues an employee row for upload after a change.
    virtual void QueueEmployee(int employeeId) = 0;

    // ---- fingerprints
    // Enrolment switched on for this machine (config.ini).
    virtual bool EnrollEnabled() = 0;
    // Switched on and the reader ready.
    virtual bool CanUseEnroll() = 0;
};

} // namespace quellix
