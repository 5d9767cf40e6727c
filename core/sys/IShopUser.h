#pragma once

namespace quellix {

// The shop this program runs for and the rights of the user logged in.
// TDMSys is the one the program runs with; tests give their own.
class IShopUser
{
public:
    virtual ~IShopUser() = default;

    virtual int ShopID() const = 0;
    // The user's right on a function number (0 none).
    virtual int Purview(int functionId) = 0;
};

} // namespace quellix
