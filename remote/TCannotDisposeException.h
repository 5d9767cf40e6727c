#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// Raised by the semi-offline mirror when its copy lacks what the answer needs:
// the caller asks the server instead.
class TCannotDisposeException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace quellix
