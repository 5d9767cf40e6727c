#pragma once

class QWidget;

namespace quellix {

class IShopServerAccount;
class TDMSys;
struct ShellServices;

// A new home's first start. Nobody logs in before the shop has its number,
// and the number comes with the shop's account on its chain's server: the
// administrator sets his password (or types the one he has), so the account
// is his to enter, then enters it in "服务端账户"; the log-in follows.
class ShopFirstStart
{
public:
    ShopFirstStart() = delete;
    // True when the account and the shop number were kept; false when the
    // administrator left before (he has been told the program ends).
    static bool Run(TDMSys &sys, const ShellServices &services, IShopServerAccount &account, QWidget *parent = nullptr);
    // What the first start says when it was left.
    static QString LeftText();
};

} // namespace quellix
