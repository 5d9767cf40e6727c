#pragma once

#include <QString>

class QWidget;

namespace quellix {

class IShopDetailsSource;
class TDMSys;

// The shop's name, contact person, telephone and address as the chain's
// server keeps them, copied into the shop's record once the shop's account
// was entered: the question goes to the server on a thread of its own while
// the wait text stays up, and only what came back is written, on the
// window's thread.
class ShopDetailsDownload
{
public:
    ShopDetailsDownload() = delete;
    // True when the record follows the server (or the server keeps none for
    // the shop); false, the failure said over the parent and nothing
    // changed.
    static bool Run(TDMSys &sys, IShopDetailsSource &server, QWidget *parent);
    static QString WaitText();
    // What a failed download says, with the cause.
    static QString FailedText(const QString &cause);
};

} // namespace quellix
