#pragma once

#include "FingerprintReader.h"

namespace quellix {

// Stands in for the fingerprint driver until the devices are built: no
// device is attached, so searches and verifications never report, and the
// forms keep their fingerprint pictures hidden.
class FingerprintReaderPending final : public FingerprintReader
{
public:
    bool HasDriver() const override { return false; }
    void BeginSearch(int) override {}
    void BeginVerify(int, int) override {}
    void Cancel() override {}
};

} // namespace quellix
