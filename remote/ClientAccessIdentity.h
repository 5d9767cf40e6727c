#pragma once

#include <QString>

namespace quellix {

// What the makers' client-access service knows a client by, and where that
// service is: the serial number (empty: no request is made), the extra id,
// the category, and the service's base address (its host followed by
// "/Halvorine"; empty: no request is made, there is no built-in host).
struct ClientAccessIdentity
{
    QString serialNumber;
    QString extraId;
    int category = 2;
    QString baseUrl;
};

} // namespace quellix
