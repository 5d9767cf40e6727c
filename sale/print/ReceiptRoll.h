#pragma once

#include <QMarginsF>
#include <QString>

class QPagedPaintDevice;

namespace quellix {

// A bill on roll paper: the page is as wide as the roll and as long as what
// is printed on it, so nothing is cut and no blank sheet follows.
class ReceiptRoll
{
public:
    struct Layout
    {
        double widthMm = 56;
        QMarginsF marginsMm{2, 2, 2, 2};   // left, top, right, bottom
        int emptyRows = 0;                // fed after the bill
        double fontPoints = 9;
        // A sheet of this height (mm) instead of a roll as long as the bill;
        // a longer bill goes on over more sheets.
        double sheetHeightMm = 0;
    };

    ReceiptRoll() = delete;
    // One page per copy. Raises "打印机有问题：" + the cause when the device
    // cannot be painted on.
    static void Paint(const QString &html, QPagedPaintDevice &device, const Layout &layout, int copies = 1);
    // On the device, or on the default printer when it is null.
    static void Print(const QString &html, QPagedPaintDevice *device, const Layout &layout, int copies = 1);
    // "打印机有问题：" followed by the cause.
    static QString PrinterFault(const QString &cause);
};

} // namespace quellix
