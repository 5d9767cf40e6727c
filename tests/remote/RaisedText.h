#pragma once

#include "core/tools/Exceptions.h"

#include <QString>

namespace quellix::test {

// The message of the exception of kind Ex that f raises, so a table of cases
// can compare the very text a cashier would read; a marker when none is.
template <class Ex = Exception, class F>
QString raisedText(F &&f)
{
    try {
        f();
    } catch (const Ex &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace quellix::test
