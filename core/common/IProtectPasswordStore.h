#pragma once

#include <QString>

namespace quellix {

// Where the shop's online protection password is kept (config.ini,
// scrambled): read, and written once the service agreed to it.
class IProtectPasswordStore
{
public:
    virtual ~IProtectPasswordStore() = default;

    virtual QString GetOnlineProtectPwd() const = 0;
    virtual void SetOnlineProtectPwd(const QString &password) = 0;
};

} // namespace quellix
