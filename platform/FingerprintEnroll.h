#pragma once

#include <QImage>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// The enrolment side of the fingerprint module: capturing a new template for
// an owner (1 system user, 2 employee, 3 member), binding a template made for
// an owner not yet stored, and deleting templates. Capture progress and the
// outcome arrive through the slots on the GUI thread; whoever sets a slot
// clears it when it goes.
class FingerprintEnroll
{
public:
    virtual ~FingerprintEnroll() = default;

    // Starts capturing one finger (three presses); raises "指纹设备初始化失败"
    // when the device cannot be opened.
    virtual void BeginEnroll(int enrollType, int ownerId) = 0;
    // Binds a template captured for owner 0 to its owner.
    virtual void AssignEnroll(int enrollType, int enrollId, int ownerId) = 0;
    // Removes every template of an owner; failures reach the caller.
    virtual void DeleteEnroll(int enrollType, int ownerId) = 0;
    // Removes one template; failures are swallowed.
    virtual void DeleteEnrollQuiet(int enrollType, int enrollId) = 0;

    // A step of the capture: 0-2 press n, 3 failed, 4 enrolled, 5 known already...
    Hook<void(int code)> OnStatus{"FingerprintEnroll::OnStatus", HookUse::Listener};
    // The capture ended: enrolled or not, and the new template id.
    Hook<void(bool success, int enrollId)> OnEnrollResult{"FingerprintEnroll::OnEnrollResult", HookUse::Listener};
    // The picture of a press.
    Hook<void(const QImage &press)> OnImageReceived{"FingerprintEnroll::OnImageReceived", HookUse::Listener};
};

} // namespace quellix
