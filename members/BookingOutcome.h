#pragma once

#include "core/tools/Exceptions.h"
#include "remote/TRemoteSvrException.h"
#include "remote/TServerRefusalException.h"

#include <exception>

namespace quellix {

// Whether a failed booking call may stand on the server: the server did not
// answer (its answer lost, late or cut off), as against its refusal, which
// booked nothing. The server's refusal comes as this system's own
// exception; a call that got no answer raises the remote client's, or a
// library's.
inline bool BookingOutcomeUnknown(const std::exception &e)
{
    return dynamic_cast<const TRemoteSvrException *>(&e) || !dynamic_cast<const Exception *>(&e);
}

// Whether the server refused the booking, which then booked nothing (as
// against a local failure after it booked).
inline bool BookingRefused(const std::exception &e)
{
    return dynamic_cast<const TServerRefusalException *>(&e) != nullptr;
}

} // namespace quellix
