#pragma once

#include "core/common/IShopServerAccount.h"

#include <functional>

namespace quellix {

class DbConnection;
class Secrets;

// The shop's account on the chain server, entered in the program: checked
// against the server (a log-in with the account, then the shop number and
// the shop key on the picture service) and kept where the program reads it
// (the account and the keys in secrets.ini in one replacement, the shop
// number in the shop record, the address in config.ini).
class ShopServerAccount : public IShopServerAccount
{
public:
    // `applied` hands what was kept to the running modules.
    ShopServerAccount(DbConnection &db, Secrets &secrets, QString configFile, std::function<void()> applied = {});

    ShopServerEntry Held() override;
    bool HoldsPassword() override;
    bool HoldsShopKey() override;
    bool HoldsSmsKey() override;
    QString Check(const ShopServerEntry &entry) override;
    void Keep(const ShopServerEntry &entry) override;

    // The address as kept: "http://" added when no scheme is given, no
    // trailing '/'; '' when it names no host.
    static QString NormalUrl(const QString &given);
    // Names of the keys in secrets.ini.
    static constexpr const char *ShopKeyName = "UpLoadKey";
    static constexpr const char *SmsKeyName = "SMSLoginKey";

private:
    // The entry with the held password and keys in place of empty ones.
    ShopServerEntry completed(const ShopServerEntry &entry);

    DbConnection &m_db;
    Secrets &m_secrets;
    QString m_configFile;
    std::function<void()> m_applied;
};

} // namespace quellix
