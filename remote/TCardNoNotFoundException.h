#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// Raised by the semi-offline mirror when the card number or card is not in
// its copy: the caller asks the server instead.
class TCardNoNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace quellix
