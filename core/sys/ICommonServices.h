#pragma once

#include <QString>

namespace quellix {

// What the system module asks of the common services module, which is built
// after it: the run parameters and the names of the user-defined pay modes.
// Tdm_Common is the one the program runs with.
class ICommonServices
{
public:
    virtual ~ICommonServices() = default;

    // A run parameter by name, with its default.
    virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
    // The name of an extra pay mode (21-30); '' when the code has none.
    virtual QString ExtraPayModeName(int payMode) const = 0;
};

} // namespace quellix
