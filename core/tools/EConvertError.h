#pragma once

#include "Exceptions.h"

namespace quellix {

// A text that does not read as the value asked for (a date, a number, a
// hexadecimal pair). Callers that try a conversion catch this one class.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace quellix
