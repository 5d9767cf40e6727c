#pragma once

#include <QDate>

namespace quellix {

// What the addresses of the makers' pages carry of the running shop: its
// number, the business date of the day's key, and whether the online
// services are offered at all. Start-up answers it over the system module.
class IOnlinePageShop
{
public:
    virtual ~IOnlinePageShop() = default;

    virtual int ShopId() = 0;
    virtual QDate BusinessDate() = 0;
    virtual bool OnlineVisible() = 0;
};

} // namespace quellix
