#pragma once

#include <QString>

namespace quellix {

// The HTTP proxy of the web-service calls: an address "host:port" with an
// optional user name and password, or none at all (a direct connection).
struct SoapProxy
{
    bool use = false;
    QString address;
    QString userName;
    QString password;

    bool operator==(const SoapProxy &) const = default;
};

} // namespace quellix
