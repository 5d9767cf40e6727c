#pragma once

#include <QByteArray>

namespace quellix {

// The shop's WeChat QR code on the navigation page: fetched by the desk's
// worker (off the GUI thread), then read as picture bytes on the GUI
// thread. Start-up answers it over the web helpers of the system module.
class IShopQRCode
{
public:
    virtual ~IShopQRCode() = default;

    // Downloads the picture for the shop and the business date; raises on failure.
    virtual void FetchShopQRCode() = 0;
    // The last picture fetched; empty when there is none.
    virtual QByteArray ShopQRCode() = 0;
};

} // namespace quellix
