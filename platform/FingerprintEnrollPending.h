#pragma once

#include "FingerprintEnroll.h"

namespace quellix {

// Stands in for the fingerprint module's enrolment until the devices are
// built: a capture, a binding or a deletion answers "功能尚未提供"; a quiet
// deletion has nothing to delete.
class FingerprintEnrollPending final : public FingerprintEnroll
{
public:
    void BeginEnroll(int, int) override;
    void AssignEnroll(int, int, int) override;
    void DeleteEnroll(int, int) override;
    void DeleteEnrollQuiet(int, int) override {}
};

} // namespace quellix
