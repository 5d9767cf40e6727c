#pragma once

#include <QString>

namespace quellix {

// What a printed deposit or withdrawal bill names besides the bill itself:
// the shop with its telephone and address, and the pay modes by name.
// Start-up implements it over the system module.
class IMemberBillHeader
{
public:
    virtual ~IMemberBillHeader() = default;

    virtual QString ShopName() = 0;
    virtual QString ShopTel() = 0;
    virtual QString ShopAddress() = 0;
    // The name of a pay mode (10000: "混合结算").
    virtual QString PayModeName(int payMode) = 0;
};

} // namespace quellix
