#pragma once

#include <QString>

#include <optional>

namespace quellix {

// The shop's details as the chain's server keeps them, so the shop's own
// record can follow what the chain registered. The remote folder answers
// it; the system module only writes what it is given.
class IShopDetailsSource
{
public:
    struct ShopDetails
    {
        QString vhrShopName, vhrRelaMan, vhrRelaPhone, vhrRelaAddress;
    };

    virtual ~IShopDetailsSource() = default;
    // Empty when the server has no row for the shop.
    virtual std::optional<ShopDetails> GetShopDetails(int shopId) = 0;
};

} // namespace quellix
