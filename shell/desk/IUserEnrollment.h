#pragma once

class QWidget;

namespace quellix {

// What the user fingerprint screen needs of the fingerprint module: an
// enrolment session whose pending enrolments are deleted when it ends,
// binding an enrolment to its owner, and the shared capture dialog that
// captures one finger and answers the new enrolment id (0 when nothing was
// captured).
class IUserEnrollment
{
public:
    virtual ~IUserEnrollment() = default;

    virtual void BeginEnrollSession(int kind) = 0;
    virtual void AddPendingEnroll(int enrollId) = 0;
    virtual void RemovePendingEnroll(int enrollId) = 0;
    // Deletes every enrolment still pending.
    virtual void EndEnrollSession() = 0;
    virtual void AssignEnroll(int kind, int enrollId, int ownerId) = 0;
    virtual int CaptureEnroll(int kind, int ownerId, QWidget *parent) = 0;
};

} // namespace quellix
