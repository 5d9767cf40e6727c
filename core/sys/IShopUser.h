#pragma once

namespace quellix {

// Rights answer: 0 refused, 1 full (may change data), 2 read-only.
enum TPurviewLevel : int { plRefuse = 0, plFull = 1, plReadOnly = 2 };

// The shop this program runs for and the rights of the user logged in.
// TDMSys is the one the program runs with; tests give their own.
class IShopUser
{
public:
    virtual ~IShopUser() = default;

    virtual int ShopID() const = 0;
    // The user's right on a function number, a TPurviewLevel.
    virtual int Purview(int functionId) = 0;
    // Whether the user may see cost prices.
    virtual bool UserShowCost() = 0;
};

} // namespace quellix
