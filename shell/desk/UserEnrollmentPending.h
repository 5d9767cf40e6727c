#pragma once

#include "IUserEnrollment.h"

namespace quellix {

// Stands in for the fingerprint module and its capture dialog until they
// are built: the session keeps nothing, and a capture answers "功能尚未提供".
class UserEnrollmentPending : public IUserEnrollment
{
public:
    void BeginEnrollSession(int) override {}
    void AddPendingEnroll(int) override {}
    void RemovePendingEnroll(int) override {}
    void EndEnrollSession() override {}
    void AssignEnroll(int, int, int) override;
    int CaptureEnroll(int, int, QWidget *) override;
};

} // namespace quellix
