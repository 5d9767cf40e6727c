#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The server answered and refused (its result document said Succeed is
// false): nothing was booked. Callers that move money tell it apart from a
// failure whose outcome on the server is unknown.
class TServerRefusalException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace quellix
