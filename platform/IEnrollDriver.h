#pragma once

#include "IEnrollDriverEvents.h"

namespace quellix {

// The fingerprint reader as the enrolment service drives it: enrolment,
// 1:1 verification and 1:N identification. It keeps no templates of its
// own: they come in through the template requests of its events and leave
// through the enrolled event, so the service decides where they live.
class IEnrollDriver
{
public:
    virtual ~IEnrollDriver() = default;

    // Raises "Biokey Driver Init Failed" when the device does not start.
    virtual void Init() = 0;
    virtual void Close() = 0;
    virtual void BeginEnroll() = 0;
    virtual void BeginVerify() = 0;
    virtual void BeginIdentify() = 0;

    // Where the driver's statuses, results and template requests go; the
    // enrolment service sets itself. Without one no step that asks runs.
    void SetEvents(IEnrollDriverEvents *events) { m_events = events; }

protected:
    IEnrollDriverEvents *m_events = nullptr;
};

} // namespace quellix
