#pragma once

#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// The fingerprint reader as the log-in and the authorisation prompt use it:
// a 1:N search among the templates of one owner kind (1 system users,
// 3 members) and a 1:1 verification of one owner. Results arrive through the
// two slots on the GUI thread; whoever sets a slot clears it when it goes.
class FingerprintReader
{
public:
    virtual ~FingerprintReader() = default;

    // True once a device is attached and ready; the log-in shows its
    // fingerprint picture only then.
    virtual bool HasDriver() const = 0;
    // Starts looking for any enrolled finger of the owner kind.
    virtual void BeginSearch(int enrollType) = 0;
    // Starts checking fingers against one owner's templates.
    virtual void BeginVerify(int enrollType, int ownerId) = 0;
    // Stops a search or verification in progress.
    virtual void Cancel() = 0;

    // The owner id of a matched finger (0 or less when nobody matched).
    Hook<void(int ownerId)> OnSearchFound{"FingerprintReader::OnSearchFound", HookUse::Listener};
    // Whether the finger matched the owner being verified.
    Hook<void(bool matched)> OnVerifyResult{"FingerprintReader::OnVerifyResult", HookUse::Listener};
};

} // namespace quellix
