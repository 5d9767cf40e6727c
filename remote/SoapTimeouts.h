#pragma once

namespace quellix {

// The three bounds of one SOAP request, in milliseconds (0 or less: no
// bound): reaching the server, sending the request, and the longest silence
// while the reply comes in.
struct SoapTimeouts
{
    int connectMSec = 15000;
    int sendMSec = 15000;
    int receiveMSec = 30000;
};

} // namespace quellix
