#pragma once

#include <QString>

namespace quellix {

// The machine's own values kept under the organisation "Ortik" (the name of
// the last user who logged in).
class ShellRegistry
{
public:
    ShellRegistry() = delete;
    // Empty when never written.
    static QString LastLoginUser();
    static void SetLastLoginUser(const QString &name);
};

} // namespace quellix
