#pragma once

namespace quellix {

// The bounds of one SOAP request, in milliseconds (0 or less: no bound):
// reaching the server, sending the request, the longest silence while the
// reply comes in, and the whole request from the first connect attempt to
// the last byte of the reply. The silence bounds alone let a peer that drips
// a byte now and then hold a caller for ever; the whole-request bound ends
// every request whatever the peer does. Left at 0 it is the sum of the
// other three, the longest a request that keeps every phase bound can take.
struct SoapTimeouts
{
    int connectMSec = 15000;
    int sendMSec = 15000;
    int receiveMSec = 30000;
    int totalMSec = 0;

    // The bound of the whole request (0: none).
    int wholeRequestMSec() const
    {
        if (totalMSec > 0)
            return totalMSec;
        long long sum = 0;
        for (int part : {connectMSec, sendMSec, receiveMSec}) {
            if (part <= 0)
                return 0; // one phase without a bound: the whole has none either
            sum += part;
        }
        return sum > 0x7fffffff ? 0x7fffffff : int(sum);
    }
};

} // namespace quellix
