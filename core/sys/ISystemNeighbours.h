#pragma once

#include <QDateTime>

#include <optional>

namespace quellix {

// What the system module reads of modules above it: the last server time
// the client-access service received (the business clock may follow it) and
// whether the fingerprint module has a driver attached. Start-up answers it;
// without one there is no server time and no driver.
class ISystemNeighbours
{
public:
    virtual ~ISystemNeighbours() = default;

    virtual std::optional<QDateTime> ServerTime() = 0;
    virtual bool EnrollDriverAttached() = 0;
};

} // namespace quellix
