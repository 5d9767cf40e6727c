#pragma once

#include <QString>

namespace quellix {

// The shop's account on the chain server as a person enters it: the server's
// address, the web account, the shop number and the keys the operator made.
// An empty password or key keeps the one already held.
struct ShopServerEntry
{
    QString serverUrl;
    QString webUserName;
    QString webPassword;
    int shopId = 0;
    QString shopKey;
    QString smsKey;
};

// What the shop form reaches of the shop's server account; the remote
// services implement it and the program wires it once.
class IShopServerAccount
{
public:
    virtual ~IShopServerAccount() = default;
    // What is held now, without any secret (the password and keys empty).
    virtual ShopServerEntry Held() = 0;
    // Whether a password, a shop key and an SMS key are held.
    virtual bool HoldsPassword() = 0;
    virtual bool HoldsShopKey() = 0;
    virtual bool HoldsSmsKey() = 0;
    // Checks the entry against the server; '' when the server takes it,
    // else the reason in the program's words. Blocks: run it off the
    // window's thread.
    virtual QString Check(const ShopServerEntry &entry) = 0;
    // Keeps a checked entry (secrets.ini, the shop record, config.ini) and
    // hands it to the running program, so the next log-in uses it. Raises
    // Exception with the reason; nothing is kept then.
    virtual void Keep(const ShopServerEntry &entry) = 0;
};

} // namespace quellix
