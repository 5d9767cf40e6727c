#pragma once

#include <QString>

namespace quellix {

// URL helpers of the service addresses.
class Tvx_WebTools
{
public:
    Tvx_WebTools() = delete;

    // base without one trailing "/", "/", path without one leading "/"; an
    // empty base gives "/" + path.
    static QString JoinUrl(const QString &base, const QString &path);
};

} // namespace quellix
