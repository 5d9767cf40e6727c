#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The remote-service failure: no server may be used now, or a call to one
// failed. Forms show its text as it is; it has nothing of its own beyond it.
class TRemoteSvrException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace quellix
